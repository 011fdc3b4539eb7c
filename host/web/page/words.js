// The page's words in the player's language: the one chosen on the page
// (kept between visits, as the volume is), else the first of the browser's
// languages that there are words for, else English. What the page says
// before the module has come is in EARLY_WORDS, which the build makes from
// the hosts' words table; the rest the module hands over in one call once it
// runs, and takes the language for what it draws itself. An element names its
// words in data attributes: data-word its text, data-word-title its title,
// data-word-label its aria-label.
function makeWords() {
  const KEY = "paddle13.language";
  let kept = null;
  try {
    kept = localStorage.getItem(KEY);
  } catch (e) {
    // No storage (a private window, a file): the browser's languages.
  }
  const known = (wanted) => {
    const base = String(wanted).toLowerCase().split(/[-_]/)[0];
    return Object.hasOwn(EARLY_WORDS, base) ? base : null;
  };
  let tag = [kept, ...(navigator.languages || [navigator.language])].filter(Boolean).map(known).find(Boolean) || "en";
  let texts = {...EARLY_WORDS[tag]}, languages = [];
  let fromModule = null;

  // A text with its blanks filled; a line break of the overlay is a space here.
  const say = (name, ...values) =>
    (Object.hasOwn(texts, name) ? texts[name] : EARLY_WORDS.en[name] || name)
        .replace(/\{(\d)\}/g, (_, i) => (values[i] === undefined ? "" : String(values[i])))
        .replace(/\n/g, " ");
  function apply() {
    document.documentElement.lang = tag;
    for (const e of document.querySelectorAll("[data-word]")) e.textContent = say(e.dataset.word);
    for (const e of document.querySelectorAll("[data-word-title]")) e.title = say(e.dataset.wordTitle);
    for (const e of document.querySelectorAll("[data-word-label]")) e.setAttribute("aria-label", say(e.dataset.wordLabel));
    for (const listener of listeners) listener();
  }
  const listeners = [];
  apply();

  return {
    get tag() { return tag; },
    // [{tag, name}] of every language, once the module has said them.
    get languages() { return languages; },
    say,
    // Called again whenever the words change, to say what only script says.
    onChange(listener) { listeners.push(listener); },
    // The module runs: words(tag) gives {tag, texts, languages}.
    learn(words) {
      fromModule = words;
      const all = fromModule(tag);
      ({tag, texts, languages} = all);
      apply();
    },
    // The player chose a language on the page.
    choose(chosen) {
      if (!fromModule || !known(chosen)) return;
      tag = known(chosen);
      try {
        localStorage.setItem(KEY, tag);
      } catch (e) {
        // Kept for this visit only.
      }
      this.learn(fromModule);
    },
  };
}

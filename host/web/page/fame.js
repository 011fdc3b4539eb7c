// The hall of fame's games as the page keeps them: one IndexedDB record a
// game, its store's name as the key and its kept text as the value. The
// module decides what is kept and what goes (host/common/hall_of_fame.h);
// this only reads every record once at the start and writes what it is told,
// saying once when the browser keeps nothing (a private window, a quota).
function makeFameStore(note) {
  const DB = "paddle13", STORE = "games";
  let opened = null, said = false;
  const open = () => opened || (opened = new Promise((resolve, reject) => {
    if (!window.indexedDB) return reject(new Error("this browser keeps no games"));
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error || new Error("the games' database does not open"));
    request.onblocked = () => reject(new Error("the games' database is held by another tab"));
  }));
  const done = (transaction) => new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = transaction.onerror = () => reject(transaction.error || new Error("not written"));
  });
  const failed = (e) => {
    if (said) return;
    said = true;
    note.textContent = "Games cannot be kept: " + (e.message || e);
  };
  return {
    // Every record as {name, text, unreadable}; [] with the note said when none can be read.
    async load() {
      try {
        const db = await open(), transaction = db.transaction(STORE, "readonly"), store = transaction.objectStore(STORE);
        const [keys, values] = await Promise.all([store.getAllKeys(), store.getAll()].map((r) => new Promise((resolve, reject) => {
          r.onsuccess = () => resolve(r.result);
          r.onerror = () => reject(r.error);
        })));
        return keys.map((key, i) => typeof values[i] === "string"
          ? {name: String(key), text: values[i], unreadable: ""}
          : {name: String(key), text: "", unreadable: "not a kept game's text"});
      } catch (e) {
        failed(e);
        return null;
      }
    },
    // Written while the page goes on; a failure is said once.
    keep(name, text) {
      open().then((db) => {
        const transaction = db.transaction(STORE, "readwrite");
        transaction.objectStore(STORE).put(text, name);
        return done(transaction);
      }).catch(failed);
    },
    drop(name) {
      open().then((db) => {
        const transaction = db.transaction(STORE, "readwrite");
        transaction.objectStore(STORE).delete(name);
        return done(transaction);
      }).catch(failed);
    },
  };
}

// The loading state: what the page fetches for the module (the WebAssembly
// module and the picture it opens first) counted as it arrives and shown as
// one bar and a percentage. A file sent compressed has no size to count
// against; then the bar only moves and the words say how much has come.
// offline: what to say when the files cannot be fetched at all (a build
// that the page keeps only once it has been used), or null.
function makeLoader(hint, bar, wasm, offline) {
  const files = [];
  const show = () => {
    let got = 0, total = 0, sized = true;
    for (const file of files) {
      got += file.got;
      total += file.total;
      sized = sized && file.total > 0;
    }
    if (sized) {
      bar.value = Math.min(got / total, 1);
      hint.textContent = words.say("LoadingPercent", Math.floor(100 * bar.value));
    } else {
      bar.removeAttribute("value");
      hint.textContent = words.say("LoadingKilobytes", Math.round(got / 1024));
    }
  };

  // A fetch whose body is counted as the page reads it; the same response otherwise.
  async function counted(url) {
    const file = {got: 0, total: 0};
    files.push(file);
    const response = await fetch(url);
    if (!response.ok || !response.body) return response;
    const size = Number(response.headers.get("Content-Length"));
    file.total = response.headers.get("Content-Encoding") || !size ? 0 : size;
    const reader = response.body.getReader();
    show();
    const body = new ReadableStream({
      async pull(controller) {
        const {done, value} = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        file.got += value.length;
        show();
        controller.enqueue(value);
      },
      cancel: (reason) => reader.cancel(reason),
    });
    return new Response(body, {status: response.status, headers: response.headers});
  }

  // The module and the picture come deflated beside their plain files
  // (tighter than a server compresses them), counted as they come and
  // inflated as they stream in; a browser that cannot inflate takes the
  // plain file.
  const inflates = typeof DecompressionStream === "function";
  const inflated = (response, type) => new Response(response.body.pipeThrough(new DecompressionStream("deflate")),
      {status: response.status, headers: {"Content-Type": type}});
  const packed = (url, type) => counted(url + ".deflate").then((response) =>
    response.ok && response.body ? inflated(response, type) : response);

  // Fetched and compiled from the start, beside the module's script, as it
  // streams in.
  const compiled = (inflates ? packed(wasm, "application/wasm") : counted(wasm)).then((response) => {
    if (!response.ok) throw new Error(`${wasm}: ${response.status} ${response.statusText}`);
    if ((response.headers.get("Content-Type") || "").startsWith("application/wasm")) {
      return WebAssembly.compileStreaming(response);
    }
    return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  // Said once the module's script asks for it, below.
  compiled.catch(() => {});

  // A file's bytes, counted as they come; null when the server has none.
  const bytesOf = (url) => counted(url).then((response) => response.ok ? response.arrayBuffer() : null);
  // What index.html preloads besides a module (the picture) is read whole
  // from the start, beside the module, and handed over when the module asks
  // for it: asked for only once the module runs, it came some 15 ms later.
  const early = new Map();
  for (const link of document.querySelectorAll('link[rel="preload"][as="fetch"]')) {
    const url = link.getAttribute("href").replace(/\.deflate$/, "");
    if (url.endsWith(".wasm")) continue;
    const plain = () => bytesOf(url);
    early.set(url, inflates ? packed(url, "application/octet-stream")
        .then((response) => (response.ok ? response.arrayBuffer() : plain())) : plain());
    early.get(url).catch(() => {});
  }
  function fetchFile(url) {
    const started = early.get(url);
    early.delete(url);
    return started || bytesOf(url);
  }

  // No fetch at all (a TypeError, or the script's own error) is the network's.
  function failed(e) {
    bar.hidden = true;
    hint.textContent = offline && (!e || e instanceof TypeError) ? offline
        : words.say("LoadFailed", e ? e.message : "its script could not be fetched");
  }

  function instantiateWasm(imports, receive) {
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch(failed);
    return {};
  }

  return {fetchFile, instantiateWasm, failed};
}

// The loading state: what the page fetches for the module (the WebAssembly
// module, then the picture) counted as it arrives and shown as a bar and a
// percentage. A file sent compressed has no size to count against; then the
// bar only moves and the words say how much has come.
function makeLoader(hint, bar, wasm) {
  const show = (what, got, total) => {
    if (total > 0) {
      bar.value = Math.min(got / total, 1);
      hint.textContent = `Loading ${what}\u2026 ${Math.floor(100 * bar.value)} %`;
    } else {
      bar.removeAttribute("value");
      hint.textContent = `Loading ${what}\u2026 ${Math.round(got / 1024)} KB`;
    }
  };

  // A fetch whose body is counted as the page reads it; the same response otherwise.
  async function fetchCounted(url, what = "the picture") {
    const response = await fetch(url);
    if (!response.ok || !response.body) return response;
    const size = Number(response.headers.get("Content-Length"));
    const total = response.headers.get("Content-Encoding") || !size ? 0 : size;
    const reader = response.body.getReader();
    let got = 0;
    show(what, got, total);
    const counted = new ReadableStream({
      async pull(controller) {
        const {done, value} = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        got += value.length;
        show(what, got, total);
        controller.enqueue(value);
      },
      cancel: (reason) => reader.cancel(reason),
    });
    return new Response(counted, {status: response.status, headers: response.headers});
  }

  // Fetched and compiled from the start, beside the module's script, and as
  // it streams in when the server names it application/wasm, as the module's
  // own loader does; from the whole file otherwise.
  const compiled = fetchCounted(wasm, "the game").then((response) => {
    if (!response.ok) throw new Error(`${wasm}: ${response.status} ${response.statusText}`);
    if ((response.headers.get("Content-Type") || "").startsWith("application/wasm")) {
      return WebAssembly.compileStreaming(response);
    }
    return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  });
  // Said once the module's script asks for it, below.
  compiled.catch(() => {});

  function instantiateWasm(imports, receive) {
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => { bar.hidden = true; hint.textContent = "The game did not load: " + e.message; });
    return {};
  }

  return {fetchCounted, instantiateWasm};
}

// The page's module alone, for bench/page: a file already in memory is
// handed to tavrik_convert a block at a time as the conversion asks, and
// its output is let go of, so that only the WebAssembly conversion (and the
// copies its two calls make) is timed. Served beside the page by bench/page;
// it loads the page's own worker for its module and its helpers, and takes
// the worker's messages for itself.
'use strict';
/* global ready, setOptions, withText */  // from the page's worker.js, which importScripts loads

importScripts('worker.js');

onmessage = async (event) => {
  const bytes = new Uint8Array(event.data.bytes);
  const module = await ready;
  setOptions(module, {forms: '', shift: '', zone: '', browserZone: ''});
  const times = [];
  for (let round = 0; round < event.data.rounds; round++) {
    let offset = 0;
    module.pageInput = (wanted) => {
      const given = bytes.subarray(offset, Math.min(offset + wanted, bytes.length));
      offset += given.length;
      return given;
    };
    module.pageOutput = () => true;
    const start = performance.now();
    withText(module, 'trip.wpt', (name) => withText(module, 'trip_.wpt', (output) =>
      module._tavrik_convert(name, output)));
    times.push(performance.now() - start);
  }
  postMessage(times);
};

// The two calls through which the WebAssembly module reads the file it
// converts and writes its output (module.cpp). The worker sets
// Module.pageInput and Module.pageOutput for each file.
//
// Emscripten reads this file into the module's JavaScript: the names below
// are its own (mergeInto, LibraryManager, Module, HEAPU8), and the strict
// mode is that of the code it lands in, so no directive of its own here.
/* global mergeInto, LibraryManager, Module, HEAPU8 */
/* eslint strict: "off" */
mergeInto(LibraryManager.library, {
  // At most `size` bytes of the file into memory at `data`: the count, 0 at
  // the end, -1 when the browser could not read them.
  page_read: function (data, size) {
    const bytes = Module['pageInput'](size);
    if (bytes === null) return -1;
    HEAPU8.set(bytes, data);
    return bytes.length;
  },
  // The output's next `size` bytes, handed over as a view of the module's
  // memory, which the worker copies once, straight into a Blob, before it
  // returns: 1, or 0 when they could not be kept.
  page_write: function (data, size) {
    return Module['pageOutput'](HEAPU8.subarray(data, data + size)) ? 1 : 0;
  },
});

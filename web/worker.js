// Converts the files the page hands over, one after another, with tavrik's
// conversion compiled to WebAssembly (tavrik.js, tavrik.wasm), away from
// the page's own thread so that it never freezes. A file is read a block
// at a time as the conversion asks for it, and its output kept as the
// blocks come, so that a file of any size the browser holds goes through.
'use strict';
/* global createTavrik, tavrikWasm, messages */  // from tavrik.js and protocol.js; in the one-file page, all come before this file

// The one-file page (tavrik.html) starts this worker from a Blob that holds
// protocol.js, tavrik.js and the module's bytes (tavrikWasm) before this
// file; the served page's worker loads protocol.js and tavrik.js from
// beside it, and tavrik.js the module.
if (typeof messages === 'undefined') importScripts('protocol.js');
if (typeof createTavrik === 'undefined') importScripts('tavrik.js');
const moduleOptions = typeof tavrikWasm === 'undefined' ? {} : {wasmBinary: tavrikWasm};

const ready = createTavrik(moduleOptions);
// The bytes read from a file at a time: each read costs the browser
// milliseconds, so the conversion's smaller blocks are cut from these
// (bench/README.md: 48 MB read in 8 MiB pieces took 0.34 s, in 32 MiB 0.22 s).
const readSize = 32 * 1024 * 1024;
// The output kept a Blob at a time of this size.
const gatherSize = 8 * 1024 * 1024;
// How often a long conversion says how far it is.
const progressInterval = 100;  // milliseconds

// A text handed to the module as a C string for the time of one call.
function withText(module, text, use) {
  const size = module.lengthBytesUTF8(text) + 1;
  const at = module._malloc(size);
  module.stringToUTF8(text, at, size);
  try {
    return use(at);
  } finally {
    module._free(at);
  }
}

// Texts handed to the module together, each as withText hands one.
function withTexts(module, texts, use) {
  if (texts.length === 0) return use([]);
  return withText(module, texts[0], (first) => withTexts(module, texts.slice(1), (rest) => use([first, ...rest])));
}

function withBytes(module, bytes, use) {
  const at = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, at);
  try {
    return use(at);
  } finally {
    module._free(at);
  }
}

// The options' error and the field it is in, both '' when they are right,
// and whether a shift was typed; `browserZone` is the zone `local` stands for.
function setOptions(module, {forms, shift, zone, browserZone}) {
  return JSON.parse(withTexts(module, [forms, shift, zone, browserZone],
    (texts) => module.UTF8ToString(module._tavrik_set_options(...texts))));
}

// The bytes of part of a file, or null when the browser cannot read them
// (the file was changed or removed since it was chosen).
function readPart(reader, file, from, to) {
  try {
    return new Uint8Array(reader.readAsArrayBuffer(file.slice(from, to)));
  } catch (error) {
    return null;
  }
}

function convert(module, job) {
  const file = job.file;
  const reader = new FileReaderSync();
  let offset = 0;  // of the bytes read from the file
  let pending = new Uint8Array(0);  // read and not yet handed over
  let lastReport = performance.now();
  module.pageInput = (wanted) => {
    if (pending.length === 0 && offset < file.size) {
      const bytes = readPart(reader, file, offset, Math.min(offset + readSize, file.size));
      if (bytes === null) return null;
      offset += bytes.length;
      pending = bytes;
    }
    const given = pending.subarray(0, wanted);
    pending = pending.subarray(given.length);
    const now = performance.now();
    if (now - lastReport >= progressInterval) {
      lastReport = now;
      postMessage({kind: messages.progress, id: job.id, done: offset - pending.length, total: file.size});
    }
    return given;
  };
  // The output's blocks are gathered in one buffer, copied once from the
  // module's memory, and each full buffer becomes a Blob: a Blob a block
  // would cost the browser far more (each is handed to its blob store), an
  // array a block would keep a second copy of the output until the end.
  const parts = [];
  let size = 0;
  // A Blob takes a copy of its bytes when it is made, so one buffer serves throughout.
  const gathered = new Uint8Array(gatherSize);
  let filled = 0;
  module.pageOutput = (bytes) => {
    for (let at = 0; at < bytes.length;) {
      const taken = Math.min(bytes.length - at, gathered.length - filled);
      gathered.set(bytes.subarray(at, at + taken), filled);
      filled += taken;
      at += taken;
      if (filled === gathered.length) {
        parts.push(new Blob([gathered]));
        filled = 0;
      }
    }
    size += bytes.length;
    return true;
  };
  // The preview's records come from the conversion itself: nothing is read ahead.
  const json = withTexts(module, [job.name, job.output],
    (texts) => module.UTF8ToString(module._tavrik_convert(...texts)));
  const result = JSON.parse(json);
  if (filled > 0) parts.push(new Blob([gathered.subarray(0, filled)]));
  const blob = result.error ? null : new Blob(parts, {type: 'application/octet-stream'});
  // The output's CRC-32, for the zip, is the module's: worked out as it was written.
  postMessage({kind: messages.file, id: job.id, result, blob, crc: result.crc, size});
  return result;
}

// What becomes of each file given, in the command line's order: the plan
// of the module (tavrik_plan), handed the paths as 'f' or 'd' and the path,
// each ended by a NUL.
function planOf(module, files) {
  const packed = new TextEncoder().encode(
      files.map(({path, inFolder}) => (inFolder ? 'd' : 'f') + path + '\0').join(''));
  return JSON.parse(withBytes(module, packed, (at) => module.UTF8ToString(module._tavrik_plan(at, packed.length))));
}

// A module that aborted (out of memory on a huge line, say) cannot be used
// again: the next file gets a fresh one.
let module = null;

// The page's own lines, from the module (json_of_page_texts): each a
// template, its parts in braces filled in by the page.
function pageTexts(module) {
  return JSON.parse(module.UTF8ToString(module._tavrik_page_texts()));
}

// The names the Zone field offers (json_of_zone_names).
function zoneNames(module) {
  return JSON.parse(module.UTF8ToString(module._tavrik_zone_names()));
}

async function freshModule() {
  module = await createTavrik(moduleOptions);
  return module;
}

onmessage = async (event) => {
  try {
    // One message is handled at a time (the page starts a new worker for new
    // files), so nothing else can set the module while this waits.
    // eslint-disable-next-line require-atomic-updates
    if (module === null) module = await ready;
  } catch (error) {
    postMessage({kind: messages.failed, error: String(error)});
    return;
  }
  if (event.data.kind === messages.texts) {
    postMessage({kind: messages.texts, texts: pageTexts(module), zones: zoneNames(module)});
  } else if (event.data.kind === messages.convert) {
    await convertAll(event.data);
  }
};

// The files given converted one after another, with what becomes of each
// told as it comes (protocol.js).
async function convertAll({files, options}) {
  const {error, field, shift_given: shiftGiven} = setOptions(module, options);
  if (error) {
    postMessage({kind: messages.options, error, field});
    return;
  }
  const steps = planOf(module, files);
  const counts = {converted: 0, warned: 0, notConverted: steps.filter((step) => step.action === 'error').length};
  postMessage({kind: messages.plan, steps, shiftGiven});
  for (const step of steps) {
    if (step.action !== 'convert') continue;
    const {file, path} = files[step.entry];
    try {
      const result = convert(module, {id: step.entry, file, name: path, output: step.output});
      if (result.error) {
        counts.notConverted++;
      } else {
        counts.converted++;
        if (result.warnings.length > 0) counts.warned++;
      }
    } catch (aborted) {
      counts.notConverted++;
      postMessage({kind: messages.aborted, id: step.entry, reason: String(aborted.message || aborted)});
      try {
        setOptions(await freshModule(), options);
      } catch (failed) {
        postMessage({kind: messages.failed, error: String(failed)});
        return;
      }
    }
  }
  postMessage({kind: messages.done,
    status: module.UTF8ToString(module._tavrik_summary(counts.converted, counts.warned, counts.notConverted))});
}

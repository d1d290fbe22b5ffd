// The messages between the page (page.js) and its worker (worker.js), each
// kind named here once, with what it carries. The members of the module's
// JSON that travel inside them are named in src/page/web_page.hpp
// (page_json), which the module writes from.
'use strict';
/* exported messages */

const messages = Object.freeze({
  // The page asks, once: {kind}. The worker answers {kind, texts, zones}:
  // the page's lines from the module (json_of_page_texts) and the names the
  // Zone field offers (json_of_zone_names).
  texts: 'texts',
  // The page asks for files to be converted: {kind, files, options}, each
  // file {file, path, inFolder}, the options {forms, shift, zone, browserZone}.
  convert: 'convert',
  // The worker's answers to convert, in the order they come:
  // an option cannot be read, and nothing is converted: {kind, error, field};
  options: 'options',
  // the plan of the files, and whether a shift was typed: {kind, steps, shiftGiven};
  plan: 'plan',
  // how far a file's conversion is: {kind, id, done, total} (bytes);
  progress: 'progress',
  // a file converted, or not: {kind, id, result, blob, crc, size};
  file: 'file',
  // the module stopped on a file (out of memory, say): {kind, id, reason};
  aborted: 'aborted',
  // the module could not be had: {kind, error};
  failed: 'failed',
  // every file done, with the page's summary line: {kind, status}.
  done: 'done',
});

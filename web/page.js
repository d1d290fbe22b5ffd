// The page: files chosen or dropped are handed to the worker (worker.js),
// which converts them with tavrik's own conversion; each result is shown as
// the command line would say it, with a preview of the first records and
// the converted file to download. Nothing is sent anywhere.
'use strict';

// A page opened from the disk (file://) may start no worker: it must be served.
let worker = null;
try {
  worker = new Worker('worker.js');
} catch (error) {
  document.getElementById('status').textContent =
    'error: this page cannot convert from where it was opened: serve it from a web server (see the README).';
}
const elements = {
  choose: document.getElementById('choose'),
  files: document.getElementById('files'),
  chooseFolder: document.getElementById('choose-folder'),
  folder: document.getElementById('folder'),
  forms: document.getElementById('forms'),
  shift: document.getElementById('shift'),
  optionsError: document.getElementById('options-error'),
  status: document.getElementById('status'),
  all: document.getElementById('all'),
  results: document.getElementById('results'),
};

// The files of the last choice or drop, converted again when an option changes.
let jobs = [];
let nextId = 1;
// The converted files of the current conversion, by job id, for the zip.
let converted = new Map();
let busy = false;
let waiting = false;  // a conversion was asked for while the worker was busy
const links = [];     // object URLs to let go of when the next files come

function element(tag, properties = {}, children = []) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function setState(state) {
  document.body.dataset.state = state;
}

function releaseLinks() {
  for (const url of links.splice(0)) URL.revokeObjectURL(url);
}

function downloadLink(blob, name, text) {
  const url = URL.createObjectURL(blob);
  links.push(url);
  return element('a', {href: url, download: name, className: 'download', textContent: text});
}

// One list item a file: its name, then what becomes of it as it comes.
function fileItem(job) {
  const item = element('li', {className: 'file', id: `file-${job.id}`});
  item.dataset.name = job.folder === null ? job.name : job.folder + job.name;
  item.append(element('h3', {textContent: item.dataset.name}),
      element('p', {className: 'waiting', textContent: 'waiting'}));
  return item;
}

// The options of the files shown: a field that loses the focus without a
// change in its value converts nothing again.
let shownOptions = null;

function optionsOfFields() {
  return {forms: elements.forms.value, shift: elements.shift.value};
}

function optionsChanged() {
  const options = optionsOfFields();
  if (shownOptions && options.forms === shownOptions.forms && options.shift === shownOptions.shift) return;
  startConversion();
}

function startConversion() {
  if (jobs.length === 0) return;
  if (busy) {
    waiting = true;
    return;
  }
  busy = true;
  setState('busy');
  releaseLinks();
  converted = new Map();
  elements.all.hidden = true;
  elements.all.replaceChildren();
  elements.results.replaceChildren(...jobs.map(fileItem));
  elements.status.textContent = `Converting ${jobs.length} file(s)…`;
  shownOptions = optionsOfFields();
  worker.postMessage({jobs, ...shownOptions});
}

// The options' error, at the field it is in ('' and '': none).
function showOptionsError(error, wrongField) {
  elements.optionsError.textContent = error;
  elements.optionsError.hidden = !error;
  for (const [name, field] of [['forms', elements.forms], ['shift', elements.shift]]) {
    field.setAttribute('aria-invalid', String(name === wrongField));
    if (name === wrongField) field.setAttribute('aria-errormessage', 'options-error');
    else field.removeAttribute('aria-errormessage');
  }
  if (error) document.getElementById('options').open = true;
}

function previewTable(job, result, shifted) {
  const head = ['Line', 'Field 11 as written', 'Read as'];
  if (shifted) head.push('Shifted to');
  head.push('Date field written');
  const rows = result.preview.map((row) => {
    const cells = [String(row.line), row.stamp];
    if (row.converted) {
      cells.push(row.read);
      if (shifted) cells.push(row.written);
      cells.push(row.date_field);
    } else {
      cells.push('no time stamp: left unchanged');
      if (shifted) cells.push('');
      cells.push('(unchanged)');
    }
    const line = element('tr', {}, cells.map((text, index) =>
      element(index === 0 ? 'th' : 'td', index === 0 ? {scope: 'row', textContent: text} : {textContent: text})));
    if (!row.converted) line.className = 'unchanged';
    return line;
  });
  const table = element('table', {className: 'preview'}, [
    element('caption', {textContent: `The first records of ${job.name}`}),
    element('thead', {}, [element('tr', {}, head.map((text) => element('th', {scope: 'col', textContent: text})))]),
    element('tbody', {}, rows),
  ]);
  return element('div', {className: 'table-scroll', tabIndex: 0, role: 'region',
    ariaLabel: `The first records of ${job.name}`}, [table]);
}

function showResult(message) {
  const job = jobs.find((candidate) => candidate.id === message.id);
  const item = document.getElementById(`file-${message.id}`);
  const {result} = message;
  const parts = [element('h3', {textContent: item.dataset.name})];
  if (result.error) {
    parts.push(element('p', {className: 'error', textContent: result.error}));
  } else {
    for (const warning of result.warnings) parts.push(element('p', {className: 'warning', textContent: warning}));
    parts.push(element('p', {className: 'converted', textContent: result.converted_line}));
    parts.push(element('p', {}, [downloadLink(message.blob, result.output_name, `Download ${result.output_name}`)]));
    if (result.preview.length > 0) parts.push(previewTable(job, result, shownOptions.shift.trim() !== ''));
    converted.set(message.id, {
      name: (job.folder === null ? '' : job.folder) + result.output_name,
      blob: message.blob, crc: message.crc, size: message.size,
    });
  }
  item.replaceChildren(...parts);
}

function showProgress(message) {
  const item = document.getElementById(`file-${message.id}`);
  let bar = item.querySelector('progress');
  if (!bar) {
    bar = element('progress', {max: 1});
    bar.setAttribute('aria-label', `Converting ${item.dataset.name}`);
    item.querySelector('.waiting').replaceChildren('converting ', bar);
  }
  bar.value = message.done / message.total;
}

function finish() {
  busy = false;
  const done = [...converted.values()];
  const failed = jobs.length - done.length;
  elements.status.textContent = `Converted ${done.length} file(s)` + (failed > 0 ? `; ${failed} not converted.` : '.');
  if (done.length > 1) {
    const zip = makeZip(done);
    elements.all.replaceChildren(zip ?
      downloadLink(zip, 'converted.zip', `Download all ${done.length} converted files as one .zip`) :
      'The converted files are too large together for one .zip: download them one by one.');
    elements.all.hidden = false;
  }
  setState('done');
  if (waiting) {
    waiting = false;
    startConversion();
  }
}

function workerMessage(event) {
  const message = event.data;
  if (message.kind === 'options') {
    busy = false;
    showOptionsError(message.error, message.field);
    elements.results.replaceChildren();
    elements.status.textContent = 'Nothing converted: an option is wrong.';
    setState('done');
  } else if (message.kind === 'progress') {
    showProgress(message);
  } else if (message.kind === 'passed-over') {
    jobs = jobs.filter((job) => job.id !== message.id);
    document.getElementById(`file-${message.id}`).remove();
  } else if (message.kind === 'file') {
    showResult(message);
  } else if (message.kind === 'failed') {
    conversionFailed(`the conversion could not start: ${message.error}`);
  } else if (message.kind === 'done') {
    showOptionsError('', '');
    finish();
  }
}

function workerError() {
  conversionFailed('this browser could not run the conversion (it needs WebAssembly and workers)');
}

function conversionFailed(reason) {
  busy = false;
  elements.status.textContent = `error: ${reason}.`;
  setState('done');
}

function useFiles(found) {
  if (found.length === 0) {
    elements.status.textContent = 'No waypoint file there.';
    return;
  }
  jobs = found.map(({file, folder}) => ({id: nextId++, file, name: file.name, folder}));
  startConversion();
}

// What a folder holds that is converted, as the command line takes it:
// files named *.wpt in any case; hidden entries are passed over.
function isHidden(name) {
  return name.startsWith('.');
}

function isWaypointFile(name) {
  return name.toLowerCase().endsWith('.wpt');
}

function inNameOrder(key) {
  return (a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0);
}

// A folder dropped: its waypoint files (*.wpt in any case) at every depth,
// in name order, hidden entries passed over, as the command line takes a
// folder with -r.
async function folderFiles(entry, folder) {
  const reader = entry.createReader();
  const entries = [];
  for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader)) {
    entries.push(...batch);
  }
  entries.sort(inNameOrder((entry) => entry.name));
  const found = [];
  for (const child of entries) {
    if (isHidden(child.name)) continue;
    if (child.isDirectory) {
      found.push(...await folderFiles(child, `${folder}${child.name}/`));
    } else if (isWaypointFile(child.name)) {
      found.push({file: await new Promise((resolve, reject) => child.file(resolve, reject)), folder});
    }
  }
  return found;
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

// A folder chosen: the browser gives its files at every depth, each with
// its path from the folder's parent; taken as a folder dropped is.
function chosenFolderFiles(files) {
  const found = [];
  for (const file of files) {
    const parts = file.webkitRelativePath.split('/');
    if (parts.some(isHidden) || !isWaypointFile(file.name)) continue;
    found.push({file, folder: parts.slice(0, -1).join('/') + '/'});
  }
  return found.sort(inNameOrder(({file, folder}) => folder + file.name));
}

// What was dropped, taken at once: the browser lets go of it when the drop
// event ends.
function dropped(transfer) {
  return [...transfer.items].filter((item) => item.kind === 'file').map((item) => ({
    entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
    file: item.getAsFile(),
  }));
}

async function droppedFiles(items) {
  const found = [];
  for (const {entry, file} of items) {
    if (entry && entry.isDirectory) {
      found.push(...await folderFiles(entry, `${entry.name}/`));
    } else if (file) {
      found.push({file, folder: null});
    }
  }
  return found;
}

if (worker) {
  worker.onmessage = workerMessage;
  worker.onerror = workerError;
  elements.choose.addEventListener('click', () => elements.files.click());
  elements.files.addEventListener('change', () => {
    useFiles([...elements.files.files].map((file) => ({file, folder: null})));
    elements.files.value = '';
  });
  elements.chooseFolder.addEventListener('click', () => elements.folder.click());
  elements.folder.addEventListener('change', () => {
    useFiles(chosenFolderFiles(elements.folder.files));
    elements.folder.value = '';
  });

  for (const name of ['dragenter', 'dragover']) {
    document.addEventListener(name, (event) => {
      event.preventDefault();
      elements.choose.classList.add('dragging');
    });
  }
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) elements.choose.classList.remove('dragging');
  });
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    elements.choose.classList.remove('dragging');
    try {
      useFiles(await droppedFiles(dropped(event.dataTransfer)));
    } catch (error) {
      elements.status.textContent = `error: the browser could not read what was dropped: ${error.message}`;
    }
  });

  for (const field of [elements.forms, elements.shift]) field.addEventListener('change', optionsChanged);

  setState('ready');
}

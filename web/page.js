// The page: files chosen or dropped are handed to the worker (worker.js),
// which converts them with tavrik's own conversion; each result is shown as
// the command line would say it, with a preview of the first records and
// the converted file to download. Nothing is sent anywhere.
'use strict';
/* global makeZip */  // from zip.js, which index.html loads before this file

// The one-file page (tavrik.html) holds its worker, with the module, in
// itself and starts it from a Blob: it works opened from the disk. The
// served page starts worker.js, which a page opened from the disk (file://)
// may not: it says so.
const inlineWorker = document.getElementById('tavrik-worker');
let workerSource = null;
let worker = null;

function startWorker() {
  if (inlineWorker && !workerSource) {
    workerSource = URL.createObjectURL(new Blob([inlineWorker.textContent], {type: 'text/javascript'}));
  }
  worker = new Worker(workerSource || 'worker.js');
  worker.onmessage = workerMessage;
  worker.onerror = workerError;
}

try {
  startWorker();
} catch (error) {
  document.getElementById('status').textContent =
    'error: this page cannot convert from where it was opened: open tavrik.html instead, the page in one file, ' +
    'which works from the disk, or serve this page from a web server (see the README).';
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

// The files of the last choice or drop ({file, path, inFolder}), converted
// again when an option changes; the module's plan says what becomes of each.
let given = [];
let steps = new Map();  // by the file's index among those given
// The converted files of the current conversion, in the plan's order, for the zip.
let converted = new Map();
let notConverted = 0;
let warned = 0;  // converted files with a warning
let busy = false;
const links = [];     // object URLs to let go of when the next files come
// The list and its links no longer show what the fields say: an option was
// typed since, or its new conversion has not given its plan yet. A click on
// such a link downloads nothing.
let stale = false;
// How long the fields stay untouched before a change applies.
const typingPause = 400;  // milliseconds
let typingTimer = null;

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

// One list item a file of the plan: its path, then what becomes of it.
function fileItem(step) {
  const item = element('li', {className: 'file', id: `file-${step.entry}`});
  item.dataset.name = given[step.entry].path;
  const line = step.action === 'convert' ? element('p', {className: 'waiting', textContent: 'waiting'}) :
    element('p', {className: step.action === 'error' ? 'error' : 'skipped', textContent: step.message});
  item.append(element('h3', {textContent: item.dataset.name}), line);
  return item;
}

// The options of the files shown: a field that loses the focus without a
// change in its value converts nothing again.
let shownOptions = null;

function optionsOfFields() {
  return {forms: elements.forms.value, shift: elements.shift.value};
}

function setStale(value) {
  stale = value;
  for (const list of [elements.results, elements.all]) list.classList.toggle('stale', value);
  for (const link of document.querySelectorAll('#results a.download, #all a.download')) {
    if (value) link.setAttribute('aria-disabled', 'true');
    else link.removeAttribute('aria-disabled');
  }
}

// Whether the conversion shown was made with what the fields say now.
function fieldsShown() {
  const options = optionsOfFields();
  return shownOptions !== null && options.forms === shownOptions.forms && options.shift === shownOptions.shift;
}

function refuseStaleDownload(event) {
  if ((stale || !fieldsShown()) && event.target.closest('a.download')) event.preventDefault();
}

function optionsChanged() {
  clearTimeout(typingTimer);
  if (fieldsShown()) {
    if (!busy) setStale(false);
    return;
  }
  startConversion();
}

// A change typed applies once the fields rest; until then the list shown
// is another conversion's. Enter in the forms box, which ends a form with
// its new line, applies it at once.
function optionsTyped(event) {
  if (event.inputType === 'insertLineBreak') {
    optionsChanged();
    return;
  }
  if (given.length > 0) setStale(true);
  clearTimeout(typingTimer);
  typingTimer = setTimeout(optionsChanged, typingPause);
}

// Files or options that come while a conversion runs start it anew: the
// worker converting the earlier ones is let go of with all it was doing.
function startConversion() {
  if (given.length === 0) return;
  if (busy) {
    worker.terminate();
    startWorker();
  }
  busy = true;
  setState('busy');
  // The list stays until the new plan comes, marked as not ready.
  setStale(elements.results.childElementCount > 0);
  converted = new Map();
  notConverted = 0;
  warned = 0;
  steps = new Map();
  elements.status.textContent = `Converting ${given.length} file(s)…`;
  shownOptions = optionsOfFields();
  worker.postMessage({files: given, ...shownOptions});
}

function showPlan(planned) {
  releaseLinks();
  setStale(!fieldsShown());
  elements.all.hidden = true;
  elements.all.replaceChildren();
  steps = new Map(planned.map((step) => [step.entry, step]));
  notConverted = planned.filter((step) => step.action === 'error').length;
  elements.results.replaceChildren(...planned.map(fileItem));
  const toConvert = planned.filter((step) => step.action === 'convert').length;
  elements.status.textContent = `Converting ${toConvert} file(s)…`;
}

// The options' error, right below the field it is in and brought into
// view ('' and '': none).
function showOptionsError(error, wrongField) {
  elements.optionsError.textContent = error;
  elements.optionsError.hidden = !error;
  for (const [name, field] of [['forms', elements.forms], ['shift', elements.shift]]) {
    field.setAttribute('aria-invalid', String(name === wrongField));
    if (name === wrongField) {
      field.setAttribute('aria-errormessage', 'options-error');
      field.after(elements.optionsError);
    } else {
      field.removeAttribute('aria-errormessage');
    }
  }
  if (error) {
    document.getElementById('options').open = true;
    elements.optionsError.scrollIntoView({block: 'center'});
  }
}

function previewTable(name, result, shifted) {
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
      cells.push(row.left_unchanged);
      if (shifted) cells.push('');
      cells.push('(unchanged)');
    }
    // Each cell says what it is, for the narrow screen's stacked rows (style.css).
    const line = element('tr', {}, cells.map((text, index) => {
      const cell = element(index === 0 ? 'th' : 'td', index === 0 ? {scope: 'row', textContent: text} : {textContent: text});
      cell.dataset.label = head[index];
      return cell;
    }));
    if (!row.converted) line.className = 'unchanged';
    return line;
  });
  const table = element('table', {className: 'preview'}, [
    element('caption', {textContent: `The first records of ${name}`}),
    element('thead', {}, [element('tr', {}, head.map((text) => element('th', {scope: 'col', textContent: text})))]),
    element('tbody', {}, rows),
  ]);
  return element('div', {className: 'table-scroll', tabIndex: 0, role: 'region',
    ariaLabel: `The first records of ${name}`}, [table]);
}

function showResult(message) {
  const step = steps.get(message.id);
  const item = document.getElementById(`file-${message.id}`);
  const {result} = message;
  const parts = [element('h3', {textContent: item.dataset.name})];
  if (result.error) {
    parts.push(element('p', {className: 'error', textContent: result.error}));
    notConverted++;
  } else {
    // The download keeps the name alone; the zip keeps the folders too.
    const name = step.download;
    for (const warning of result.warnings) parts.push(element('p', {className: 'warning', textContent: warning}));
    if (result.warnings.length > 0) warned++;
    parts.push(element('p', {className: 'converted', textContent: result.converted_line}));
    const link = downloadLink(message.blob, name, `Download ${name}`);
    if (stale) link.setAttribute('aria-disabled', 'true');
    parts.push(element('p', {}, [link]));
    if (result.preview.length > 0) parts.push(previewTable(item.dataset.name, result, shownOptions.shift.trim() !== ''));
    converted.set(message.id, {name: step.output, blob: message.blob, crc: message.crc, size: message.size});
  }
  item.replaceChildren(...parts);
}

// The module stopped inside the conversion (out of memory on a line of
// hundreds of megabytes without a line feed, say): said as what it is.
function showAborted(message) {
  const item = document.getElementById(`file-${message.id}`);
  notConverted++;
  item.replaceChildren(element('h3', {textContent: item.dataset.name}), element('p', {className: 'error',
    textContent: `error: cannot convert ${item.dataset.name}: the conversion stopped: ${message.error}`}));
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
  // In the plan's order, whatever order the results came in.
  const done = [...steps.keys()].filter((entry) => converted.has(entry)).map((entry) => converted.get(entry));
  const failed = notConverted;
  // The summary, above every file's result: what was converted, what has a warning, what was not.
  elements.status.textContent = `Converted ${done.length} file(s)` +
    (warned > 0 ? `, ${warned} with warnings` : '') + (failed > 0 ? `; ${failed} not converted.` : '.');
  if (done.length > 1) {
    const {zip, twice} = makeZip(done);
    if (zip) {
      elements.all.replaceChildren(
        downloadLink(zip, 'converted.zip', `Download all ${done.length} converted files as one .zip`));
    } else if (twice) {
      elements.all.replaceChildren(`two files would share ${twice} in the zip`);
    } else {
      elements.all.replaceChildren(
        'The converted files are too large together for one .zip: download them one by one.');
    }
    elements.all.hidden = false;
  }
  setState('done');
}

function workerMessage(event) {
  const message = event.data;
  if (message.kind === 'options') {
    // The list of the last options that could be read stays, not ready.
    busy = false;
    showOptionsError(message.error, message.field);
    elements.status.textContent = 'Nothing converted: an option is wrong.';
    setState('done');
  } else if (message.kind === 'progress') {
    showProgress(message);
  } else if (message.kind === 'plan') {
    showPlan(message.steps);
  } else if (message.kind === 'aborted') {
    showAborted(message);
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

// The files chosen or dropped, each {file, path, inFolder}: which of them
// are converted, in which order and under which names is the module's to say.
function useFiles(found) {
  if (found.length === 0) {
    elements.status.textContent = 'No file there.';
    return;
  }
  given = found;
  startConversion();
}

// A folder dropped: every file in it at every depth, with its path.
async function folderFiles(entry, folder) {
  const reader = entry.createReader();
  const found = [];
  for (let batch = await readEntries(reader); batch.length > 0; batch = await readEntries(reader)) {
    for (const child of batch) {
      if (child.isDirectory) {
        found.push(...await folderFiles(child, `${folder}${child.name}/`));
      } else {
        const file = await new Promise((resolve, reject) => child.file(resolve, reject));
        found.push({file, path: folder + child.name, inFolder: true});
      }
    }
  }
  return found;
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

// A folder chosen: the browser gives its files at every depth, each with
// its path from the folder's parent.
function chosenFolderFiles(files) {
  return [...files].map((file) => ({file, path: file.webkitRelativePath, inFolder: true}));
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
      found.push({file, path: file.name, inFolder: false});
    }
  }
  return found;
}

if (worker) {
  elements.choose.addEventListener('click', () => elements.files.click());
  elements.files.addEventListener('change', () => {
    useFiles([...elements.files.files].map((file) => ({file, path: file.name, inFolder: false})));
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
      // The status is set, not built on its earlier value: the rule misreads the assignment after an await.
      // eslint-disable-next-line require-atomic-updates
      elements.status.textContent = `error: the browser could not read what was dropped: ${error.message}`;
    }
  });

  // A change applies once typing rests, and at once when the field is left or on Enter.
  for (const field of [elements.forms, elements.shift]) {
    field.addEventListener('input', optionsTyped);
    field.addEventListener('change', optionsChanged);
  }
  // The shift's field takes no new line: Enter there only applies it.
  elements.shift.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') optionsChanged();
  });
  for (const list of [elements.results, elements.all]) list.addEventListener('click', refuseStaleDownload);

  // Files opened with the installed page from the system's file manager
  // (the manifest's file_handlers), where the browser supports it.
  if ('launchQueue' in window) {
    window.launchQueue.setConsumer(async (launch) => {
      if (!launch.files || launch.files.length === 0) return;
      const files = await Promise.all(launch.files.map((handle) => handle.getFile()));
      useFiles(files.map((file) => ({file, path: file.name, inFolder: false})));
    });
  }

  setState('ready');
}

// The page's own files kept for use without the network (service-worker.js);
// the page works as well without it.
if (!inlineWorker && 'serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
}

// The page: files chosen or dropped are handed to the worker (worker.js),
// which converts them with tavrik's own conversion; each result is shown as
// the command line would say it, with a preview of the first records and
// the converted file to download. Nothing is sent anywhere.
'use strict';
/* global makeZip, messages */  // from zip.js and protocol.js, which index.html loads before this file

// The one-file page (tavrik.html) holds its worker, with the module, in
// itself and starts it from a Blob: it works opened from the disk. The
// served page starts worker.js, which a page opened from the disk (file://)
// may not: it says so.
const inlineWorker = document.getElementById('tavrik-worker');

// Everything the page knows, in one place.
const state = {
  workerSource: null,
  worker: null,
  // The page's own lines, from the module (its 'texts' answer): nothing
  // until the worker has its module, and the page is ready only then.
  texts: null,
  // The names the Zone field offers, from the module with its lines.
  zoneNames: new Set(),
  // The zone last applied: the Zone field's text when a name was chosen, on
  // Enter or when it was left; what is typed since waits for one of them.
  zone: '',
  // The zone `local` stands for: the browser's, in whichever spelling it has.
  browserZone: (() => {
    try {
      return Intl.DateTimeFormat().resolvedOptions().timeZone || '';
    } catch (error) {
      return '';
    }
  })(),
  // The files of the last choice or drop ({file, path, inFolder}), converted
  // again when an option changes; the module's plan says what becomes of each.
  given: [],
  steps: new Map(),  // by the file's index among those given
  // The converted files of the current conversion, in the plan's order, for the zip.
  converted: new Map(),
  // 'ready', 'busy' while a conversion runs, 'done': the body's data-state too.
  phase: 'loading',
  // Whether the module read a shift in the options of the files shown.
  shiftGiven: false,
  links: [],  // object URLs to let go of when the next files come
  // The list and its links no longer show what the fields say: an option was
  // typed since, or its new conversion has not given its plan yet. A click on
  // such a link downloads nothing.
  stale: false,
  // The options of the files shown: a field that loses the focus without a
  // change in its value converts nothing again.
  shownOptions: null,
  typingTimer: null,
};
// How long the fields stay untouched before a change applies.
const typingPause = 400;  // milliseconds

function startWorker() {
  if (inlineWorker && !state.workerSource) {
    state.workerSource = URL.createObjectURL(new Blob([inlineWorker.textContent], {type: 'text/javascript'}));
  }
  state.worker = new Worker(state.workerSource || 'worker.js');
  state.worker.onmessage = workerMessage;
  state.worker.onerror = workerError;
  state.worker.postMessage({kind: messages.texts});
}

// The page's own lines that come before its module can: it has none to ask.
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
  zone: document.getElementById('zone'),
  zoneList: document.getElementById('zone-names'),
  optionsError: document.getElementById('options-error'),
  status: document.getElementById('status'),
  all: document.getElementById('all'),
  results: document.getElementById('results'),
};

// A line of the module's with its parts in braces filled in.
function text(name, values = {}) {
  return state.texts[name].replace(/\{(\w+)\}/g, (part, key) => String(values[key]));
}

function element(tag, properties = {}, children = []) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

function setPhase(phase) {
  state.phase = phase;
  document.body.dataset.state = phase;
}

function releaseLinks() {
  for (const url of state.links.splice(0)) URL.revokeObjectURL(url);
}

function downloadLink(blob, name, label) {
  const url = URL.createObjectURL(blob);
  state.links.push(url);
  return element('a', {href: url, download: name, className: 'download', textContent: label});
}

// One list item a file of the plan: its path, then what becomes of it.
function fileItem(step) {
  const item = element('li', {className: 'file', id: `file-${step.entry}`});
  item.dataset.name = state.given[step.entry].path;
  const line = step.action === 'convert' ? element('p', {className: 'waiting', textContent: text('waiting')}) :
    element('p', {className: step.action === 'error' ? 'error' : 'skipped', textContent: step.message});
  item.append(element('h3', {textContent: item.dataset.name}), line);
  return item;
}

function optionsOfFields() {
  return {forms: elements.forms.value, shift: elements.shift.value, zone: state.zone,
    browserZone: state.browserZone};
}

function setStale(value) {
  state.stale = value;
  for (const list of [elements.results, elements.all]) list.classList.toggle('stale', value);
  for (const link of document.querySelectorAll('#results a.download, #all a.download')) {
    if (value) link.setAttribute('aria-disabled', 'true');
    else link.removeAttribute('aria-disabled');
  }
}

// Whether the conversion shown was made with the options that apply now.
function optionsShown() {
  const options = optionsOfFields();
  const shown = state.shownOptions;
  return shown !== null && options.forms === shown.forms && options.shift === shown.shift &&
    options.zone === shown.zone;
}

// ... and the fields say no more: no zone typed that is not yet applied.
function fieldsShown() {
  return optionsShown() && elements.zone.value === state.zone;
}

function refuseStaleDownload(event) {
  if ((state.stale || !fieldsShown()) && event.target.closest('a.download')) event.preventDefault();
}

function optionsChanged() {
  clearTimeout(state.typingTimer);
  if (optionsShown()) {
    if (state.phase !== 'busy') setStale(!fieldsShown());
    return;
  }
  startConversion();
}

// A change typed in the forms or the shift applies once the fields rest;
// until then the list shown is another conversion's. Enter in the forms
// box, which ends a form with its new line, applies it at once.
function optionsTyped(event) {
  if (event.inputType === 'insertLineBreak') {
    optionsChanged();
    return;
  }
  if (state.given.length > 0) setStale(true);
  clearTimeout(state.typingTimer);
  state.typingTimer = setTimeout(optionsChanged, typingPause);
}

// Files or options that come while a conversion runs start it anew: the
// worker converting the earlier ones is let go of with all it was doing.
function startConversion() {
  if (state.given.length === 0) return;
  if (state.phase === 'busy') {
    state.worker.terminate();
    startWorker();
  }
  setPhase('busy');
  // The list stays until the new plan comes, marked as not ready.
  setStale(elements.results.childElementCount > 0);
  state.converted = new Map();
  state.steps = new Map();
  elements.status.textContent = text('converting', {n: state.given.length});
  state.shownOptions = optionsOfFields();
  state.worker.postMessage({kind: messages.convert, files: state.given, options: state.shownOptions});
}

function showPlan(message) {
  releaseLinks();
  setStale(!fieldsShown());
  elements.all.hidden = true;
  elements.all.replaceChildren();
  state.steps = new Map(message.steps.map((step) => [step.entry, step]));
  state.shiftGiven = message.shiftGiven;
  elements.results.replaceChildren(...message.steps.map(fileItem));
  elements.status.textContent = text('converting', {n: message.steps.filter((step) => step.action === 'convert').length});
}

// The options' error, right below the field it is in and brought into
// view ('' and '': none).
function showOptionsError(error, wrongField) {
  elements.optionsError.textContent = error;
  elements.optionsError.hidden = !error;
  for (const [name, field] of [['forms', elements.forms], ['shift', elements.shift], ['zone', elements.zone]]) {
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
  const head = [text('column_line'), text('column_stamp'), text('column_read')];
  if (shifted) head.push(text('column_shifted'));
  head.push(text('column_written'));
  const rows = result.preview.map((row) => {
    const cells = [String(row.line), row.stamp];
    if (row.converted) {
      cells.push(row.read);
      if (shifted) cells.push(row.written);
      cells.push(row.date_field);
    } else {
      cells.push(row.left_unchanged);
      if (shifted) cells.push('');
      cells.push(text('unchanged_cell'));
    }
    // Each cell says what it is, for the narrow screen's stacked rows (style.css).
    const line = element('tr', {}, cells.map((shown, index) => {
      const cell = element(index === 0 ? 'th' : 'td', index === 0 ? {scope: 'row', textContent: shown} : {textContent: shown});
      cell.dataset.label = head[index];
      return cell;
    }));
    if (!row.converted) line.className = 'unchanged';
    return line;
  });
  const table = element('table', {className: 'preview'}, [
    element('caption', {textContent: text('preview_caption', {name})}),
    element('thead', {}, [element('tr', {}, head.map((shown) => element('th', {scope: 'col', textContent: shown})))]),
    element('tbody', {}, rows),
  ]);
  return element('div', {className: 'table-scroll', tabIndex: 0, role: 'region',
    ariaLabel: text('preview_caption', {name})}, [table]);
}

function showResult(message) {
  const step = state.steps.get(message.id);
  const item = document.getElementById(`file-${message.id}`);
  const {result} = message;
  const parts = [element('h3', {textContent: item.dataset.name})];
  if (result.error) {
    parts.push(element('p', {className: 'error', textContent: result.error}));
  } else {
    // The download keeps the name alone; the zip keeps the folders too.
    const name = step.download;
    for (const warning of result.warnings) parts.push(element('p', {className: 'warning', textContent: warning}));
    parts.push(element('p', {className: 'converted', textContent: result.converted_line}));
    const link = downloadLink(message.blob, name, `Download ${name}`);
    if (state.stale) link.setAttribute('aria-disabled', 'true');
    parts.push(element('p', {}, [link]));
    if (result.preview.length > 0) parts.push(previewTable(item.dataset.name, result, state.shiftGiven));
    state.converted.set(message.id, {name: step.output, blob: message.blob, crc: message.crc, size: message.size});
  }
  item.replaceChildren(...parts);
}

// The module stopped inside the conversion (out of memory on a line of
// hundreds of megabytes without a line feed, say): said as what it is.
function showAborted(message) {
  const item = document.getElementById(`file-${message.id}`);
  item.replaceChildren(element('h3', {textContent: item.dataset.name}),
    element('p', {className: 'error', textContent: text('stopped', {name: item.dataset.name, reason: message.reason})}));
}

function showProgress(message) {
  const item = document.getElementById(`file-${message.id}`);
  let bar = item.querySelector('progress');
  if (!bar) {
    bar = element('progress', {max: 1});
    bar.setAttribute('aria-label', text('converting_file', {name: item.dataset.name}));
    item.querySelector('.waiting').replaceChildren('converting ', bar);
  }
  bar.value = message.done / message.total;
}

function finish(message) {
  // In the plan's order, whatever order the results came in.
  const done = [...state.steps.keys()].filter((entry) => state.converted.has(entry))
    .map((entry) => state.converted.get(entry));
  // The summary, above every file's result: what was converted, what has a warning, what was not.
  elements.status.textContent = message.status;
  if (done.length > 1) {
    const {zip, twice} = makeZip(done);
    if (zip) {
      elements.all.replaceChildren(downloadLink(zip, text('zip_name'), text('zip_of_all', {n: done.length})));
    } else if (twice) {
      elements.all.replaceChildren(text('zip_name_twice', {name: twice}));
    } else {
      elements.all.replaceChildren(text('zip_too_large'));
    }
    elements.all.hidden = false;
  }
  setPhase('done');
}

function takeTexts(message) {
  const first = state.texts === null;
  state.texts = message.texts;
  if (first) {
    offerZones(message.zones);
    setPhase('ready');
    // Files that came before the module was ready.
    startConversion();
  }
}

function optionsWrong(message) {
  // The list of the last options that could be read stays, not ready.
  showOptionsError(message.error, message.field);
  elements.status.textContent = text('options_wrong');
  setPhase('done');
}

function allDone(message) {
  showOptionsError('', '');
  finish(message);
}

// What the page does with each message of its worker (protocol.js).
const workerHandlers = {
  [messages.texts]: takeTexts,
  [messages.options]: optionsWrong,
  [messages.progress]: showProgress,
  [messages.plan]: showPlan,
  [messages.aborted]: showAborted,
  [messages.file]: showResult,
  [messages.failed]: (message) => conversionFailed(`the conversion could not start: ${message.error}`),
  [messages.done]: allDone,
};

function workerMessage(event) {
  workerHandlers[event.data.kind](event.data);
}

function workerError() {
  conversionFailed('this browser could not run the conversion (it needs WebAssembly and workers)');
}

// The module could not be had: these lines are the page's own.
function conversionFailed(reason) {
  elements.status.textContent = `error: ${reason}.`;
  setPhase('done');
}

// The Zone field's list: this computer's zone first, then every name.
function offerZones(names) {
  state.zoneNames = new Set(names);
  const local = element('option', {value: 'local', label: text('local_zone', {name: state.browserZone})});
  elements.zoneList.replaceChildren(local, ...names.map((name) => element('option', {value: name})));
}

// A zone applies when a name is chosen from the list, on Enter or when the
// field is left, never at each key: a half-typed name would be another
// zone, or none, and convert the files for nothing.
function zoneTyped(event) {
  const chosen = !(event instanceof InputEvent) || event.inputType === 'insertReplacementText';
  const name = elements.zone.value;
  if (chosen && (name === 'local' || state.zoneNames.has(name))) {
    applyZone();
    return;
  }
  if (state.given.length > 0) setStale(true);
}

function applyZone() {
  state.zone = elements.zone.value;
  optionsChanged();
}

// The files chosen or dropped, each {file, path, inFolder}: which of them
// are converted, in which order and under which names is the module's to say.
function useFiles(found) {
  // Before the module is ready there is no line to say: the files wait for it.
  if (state.texts === null) {
    state.given = found;
    return;
  }
  if (found.length === 0) {
    elements.status.textContent = text('no_file');
    return;
  }
  state.given = found;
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

if (state.worker) {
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
      elements.status.textContent = text('dropped', {reason: error.message});
    }
  });

  // A change applies once typing rests, and at once when the field is left or on Enter.
  for (const field of [elements.forms, elements.shift]) {
    field.addEventListener('input', optionsTyped);
    field.addEventListener('change', optionsChanged);
  }
  elements.zone.addEventListener('input', zoneTyped);
  elements.zone.addEventListener('change', applyZone);
  // The shift's and the zone's fields take no new line: Enter there only applies them.
  elements.shift.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') optionsChanged();
  });
  elements.zone.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') applyZone();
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
}

// The page's own files kept for use without the network (service-worker.js);
// the page works as well without it.
if (!inlineWorker && 'serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
}

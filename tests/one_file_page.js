// tavrik.html, the page in one file, opened from the disk in headless
// Chromium and in Firefox, driven by puppeteer-core (which downloads no
// browser): copied alone into an empty folder and opened as file://, with
// no server of the page's running. Its files, one by one and in the zip,
// and a folder chosen, are compared byte for byte with what tavrik writes;
// its Content-Security-Policy is checked, and a connection it tries is
// refused before it leaves the page. Then the served page (dist/web, from
// a server of this test's own) converts the same files in the same browser,
// and both convert in a zone as tavrik --zone does.
//
//   TAVRIK=build/test/tavrik BROWSER=firefox node tests/one_file_page.js
//
// BROWSER: chrome (Debian's /usr/bin/chromium) or firefox (firefox-esr).
// NODE_PATH names the folder that holds puppeteer-core (scripts/test-web).
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const source = path.resolve(__dirname, '..');
const tavrik = path.resolve(process.env.TAVRIK || path.join(source, 'build', 'test', 'tavrik'));
const browserName = process.env.BROWSER || 'chrome';
const wait = 60000;  // milliseconds
const policy = "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; worker-src blob:; " +
  "style-src 'unsafe-inline'; img-src data: blob:; connect-src 'none'";

const header = 'Waypoint export\r\nDatum,WGS 84\r\nFields,Kind,Number,Name\r\nCount,3\r\n';
const record = (number, stamp) => `WP,${number},POINT ${number},46.5,,11.7,18,1,0,100.0,${stamp},`;
const files = {
  'crlf.wpt': header + record(1, '05-MAY-09 1:20:30PM') + '\r\n' + record(2, 'MAY 06 2009 10:00:00AM') + '\r\n',
  'lf.wpt': header.replace(/\r\n/g, '\n') + record(1, '2009-05-05T13:20:30Z') + '\n' + record(2, 'no stamp'),
  'warnings.wpt': record(0, '05-MAY-09 1:20:30PM') + '\r\nDatum\r\nFields\r\nCount\r\n' + record(1, '') + '\r\n',
};

// What tavrik writes for the files in `folder` (named, or -r the folder itself): outputs by their path there.
function tavrikOutputs(folder, names) {
  childProcess.execFileSync(tavrik, ['-q', ...names], {cwd: folder});
  const outputs = {};
  const walk = (at) => {
    for (const entry of fs.readdirSync(path.join(folder, at), {withFileTypes: true})) {
      const relative = path.posix.join(at, entry.name);
      if (entry.isDirectory()) walk(relative);
      else if (entry.name.endsWith('_.wpt')) outputs[relative] = fs.readFileSync(path.join(folder, relative));
    }
  };
  walk('.');
  return outputs;
}

function launch(work) {
  const common = {headless: true, userDataDir: path.join(work, 'profile')};
  if (browserName === 'firefox') {
    return puppeteer.launch({...common, browser: 'firefox', executablePath: '/usr/bin/firefox-esr'});
  }
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium will not start as root without it; the project's users are no root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({...common, browser: 'chrome', executablePath: '/usr/bin/chromium', args});
}

const state = (page, wanted) => page.waitForFunction(
    (value) => document.body.dataset.state === value, {timeout: wait}, wanted);

// The page's results: each file's name, its messages and its link's download name and bytes.
async function results(page) {
  await state(page, 'done');
  const shown = await page.evaluate(async () => {
    const bytesOf = async (link) => Array.from(new Uint8Array(await window.tavrikTestBlobs.get(link.href).arrayBuffer()));
    const found = [];
    for (const item of document.querySelectorAll('#results li.file')) {
      const link = item.querySelector('a.download');
      found.push({name: item.dataset.name, messages: [...item.querySelectorAll('.error, .warning')].map((p) => p.textContent),
        download: link ? link.download : null, bytes: link ? await bytesOf(link) : null});
    }
    const zip = document.querySelector('#all a.download');
    return {found, zip: zip ? await bytesOf(zip) : null};
  });
  for (const file of shown.found) file.bytes = file.bytes && Buffer.from(file.bytes);
  return {files: shown.found, zip: shown.zip && Buffer.from(shown.zip)};
}

// A folder chosen. Firefox's WebDriver BiDi cannot hand a folder to the
// input yet: there the page is given what the browser gives for a folder
// chosen, each file with its path from the folder's parent.
async function chooseFolder(page, folder) {
  if (browserName !== 'firefox') {
    await (await page.$('#folder')).uploadFile(folder);
    return;
  }
  const found = [];
  const walk = (at) => {
    for (const entry of fs.readdirSync(path.join(path.dirname(folder), at), {withFileTypes: true})) {
      const relative = path.posix.join(at, entry.name);
      if (entry.isDirectory()) walk(relative);
      else found.push([relative, Array.from(fs.readFileSync(path.join(path.dirname(folder), relative)))]);
    }
  };
  walk(path.basename(folder));
  await page.evaluate((given) => {
    const input = document.getElementById('folder');
    const chosen = given.map(([relative, bytes]) => {
      const file = new File([new Uint8Array(bytes)], relative.slice(relative.lastIndexOf('/') + 1));
      Object.defineProperty(file, 'webkitRelativePath', {value: relative});
      return file;
    });
    Object.defineProperty(input, 'files', {value: chosen, configurable: true});
    input.dispatchEvent(new Event('change'));
  }, found);
}

// The zip's entries, as unzip reads them.
function unzipped(zip, work) {
  const archive = path.join(work, 'converted.zip');
  fs.writeFileSync(archive, zip);
  const names = childProcess.execFileSync('unzip', ['-Z1', archive]).toString().trim().split('\n');
  return Object.fromEntries(names.map((name) => [name, childProcess.execFileSync('unzip', ['-p', archive, name])]));
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrik-one-file-'));
  const alone = path.join(work, 'alone');
  const inputs = path.join(work, 'inputs');
  fs.mkdirSync(alone);
  fs.mkdirSync(path.join(inputs, 'maps', 'sub'), {recursive: true});
  fs.copyFileSync(path.join(source, 'dist', 'tavrik.html'), path.join(alone, 'tavrik.html'));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(inputs, name), text);
  fs.copyFileSync(path.join(source, 'examples', 'trip.wpt'), path.join(inputs, 'trip.wpt'));
  fs.copyFileSync(path.join(inputs, 'crlf.wpt'), path.join(inputs, 'maps', 'a.wpt'));
  fs.copyFileSync(path.join(inputs, 'lf.wpt'), path.join(inputs, 'maps', 'sub', 'b.wpt'));
  const names = ['crlf.wpt', 'lf.wpt', 'trip.wpt', 'warnings.wpt'];  // in the order the page takes them
  const expectedFolder = path.join(work, 'expected');
  fs.cpSync(inputs, expectedFolder, {recursive: true});
  const expected = tavrikOutputs(expectedFolder, names);
  Object.assign(expected, tavrikOutputs(expectedFolder, ['-r', 'maps']));
  const zonedFolder = path.join(work, 'zoned');
  fs.cpSync(inputs, zonedFolder, {recursive: true});
  const zoned = tavrikOutputs(zonedFolder, ['--zone', 'Europe/Berlin', '-r', 'maps']);
  Object.assign(zoned, tavrikOutputs(zonedFolder, ['--zone', 'Europe/Berlin', ...names]));

  // Any request that leaves the page reaches this server.
  let requests = 0;
  const server = http.createServer((request, response) => {
    requests++;
    response.end('reached');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const serverUrl = `http://127.0.0.1:${server.address().port}/`;
  // The served page's files, each with the type a web server gives it.
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json'};
  const pageServer = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://page').pathname.slice(1) || 'index.html';
    const file = path.join(source, 'dist', 'web', path.basename(name));
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => pageServer.listen(0, '127.0.0.1', resolve));
  const pageUrl = `http://127.0.0.1:${pageServer.address().port}/`;

  const browser = await launch(work);
  try {
    const page = await browser.newPage();
    // The downloads' Blobs, kept as the page makes their URLs, so that the test can read them.
    await page.evaluateOnNewDocument(() => {
      window.tavrikTestBlobs = new Map();
      const make = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        const url = make(blob);
        window.tavrikTestBlobs.set(url, blob);
        return url;
      };
    });
    await page.goto('file://' + path.join(alone, 'tavrik.html'));
    await state(page, 'ready');

    const shownPolicy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
    assert.equal(shownPolicy, policy);
    const connection = await page.evaluate((url) => fetch(url).then(() => 'connected', () => 'refused'), serverUrl);
    assert.equal(connection, 'refused');
    const version = fs.readFileSync(path.join(source, 'CMakeLists.txt'), 'utf8').match(/project\(tavrik VERSION ([0-9.]+)/)[1];
    assert.match(await page.$eval('footer', (footer) => footer.textContent), new RegExp(`tavrik ${version.replace(/\./g, '\\.')},`));

    const chooser = await page.$('#files');
    await chooser.uploadFile(...names.map((name) => path.join(inputs, name)));
    const chosen = await results(page);
    assert.deepEqual(chosen.files.map((file) => file.name), names);
    for (const [index, name] of names.entries()) {
      const output = name.slice(0, -4) + '_.wpt';
      assert.equal(chosen.files[index].download, output);
      assert.ok(chosen.files[index].bytes.equals(expected[output]), `${name} differs from tavrik's output`);
    }
    const entries = unzipped(chosen.zip, work);
    assert.deepEqual(Object.keys(entries), names.map((name) => name.slice(0, -4) + '_.wpt'));
    for (const [name, bytes] of Object.entries(entries)) assert.ok(bytes.equals(expected[name]), `zip: ${name}`);

    await chooseFolder(page, path.join(inputs, 'maps'));
    const walked = await results(page);
    assert.deepEqual(walked.files.map((file) => file.name), ['maps/a.wpt', 'maps/sub/b.wpt']);
    assert.ok(walked.files[0].bytes.equals(expected['maps/a_.wpt']));
    assert.ok(walked.files[1].bytes.equals(expected['maps/sub/b_.wpt']));
    const folderEntries = unzipped(walked.zip, work);
    assert.deepEqual(Object.keys(folderEntries), ['maps/a_.wpt', 'maps/sub/b_.wpt']);
    assert.ok(folderEntries['maps/sub/b_.wpt'].equals(expected['maps/sub/b_.wpt']));

    // The Zone field: typed key by key, it converts nothing until Enter;
    // then the same bytes as tavrik --zone.
    await page.click('#options summary');
    await page.type('#zone', 'Europe/Berlin');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await page.$eval('#results', (list) => list.className), 'stale');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'done' &&
      !document.getElementById('results').classList.contains('stale'), {timeout: wait});
    const inZone = await results(page);
    assert.ok(inZone.files[0].bytes.equals(zoned['maps/a_.wpt']), 'maps/a.wpt in a zone differs from tavrik --zone');
    assert.ok(inZone.files[1].bytes.equals(zoned['maps/sub/b_.wpt']));
    assert.ok(!inZone.files[0].bytes.equals(expected['maps/a_.wpt']));

    // The served page, in the same browser: the same bytes, without a zone and in one.
    await page.goto(pageUrl);
    await state(page, 'ready');
    await (await page.$('#files')).uploadFile(...names.map((name) => path.join(inputs, name)));
    const served = await results(page);
    assert.deepEqual(served.files.map((file) => file.name), names);
    for (const [index, name] of names.entries()) {
      assert.ok(served.files[index].bytes.equals(expected[name.slice(0, -4) + '_.wpt']), `served: ${name}`);
    }
    await page.click('#options summary');
    await page.type('#zone', 'Europe/Berlin');
    await page.keyboard.press('Tab');
    await page.waitForFunction(() => document.body.dataset.state === 'done' &&
      !document.getElementById('results').classList.contains('stale'), {timeout: wait});
    const servedInZone = await results(page);
    for (const [index, name] of names.entries()) {
      assert.ok(servedInZone.files[index].bytes.equals(zoned[name.slice(0, -4) + '_.wpt']), `served in a zone: ${name}`);
    }
  } finally {
    await browser.close();
    server.close();
    pageServer.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  assert.equal(requests, 0, 'a request left the page');
  console.log(`one_file_page (${browserName}): ok`);
}

main().catch((error) => {
  console.error(`one_file_page (${browserName}): ${error.stack || error}`);
  process.exit(1);
});

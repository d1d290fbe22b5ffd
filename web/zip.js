// Several converted files as one zip archive, stored as they are (no
// compression: the archive is only there to save the user one download a
// file). The layout is that of PKWARE's APPNOTE.TXT: a local header before
// each file, then the central directory and its end record. Names are
// UTF-8, with the flag that says so, and each entry says it was made on
// Unix (4.4.2) with the mode 644 (4.4.15): unzip takes the names of an
// entry made on MS-DOS for its code page 437, whatever the flag says.
// Without the Zip64 extension, an archive holds less than 4 GiB and fewer
// than 65,536 files.
'use strict';
/* exported makeZip */  // called by page.js, which index.html loads after this file

const zipLimit = 0xffffffff;

// The date and time of day as MS-DOS writes them, which zip files use.
function dosDateTime(date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  return {time, day};
}

function littleEndian(values) {
  const size = values.reduce((sum, [, bytes]) => sum + bytes, 0);
  const view = new DataView(new ArrayBuffer(size));
  let at = 0;
  for (const [value, bytes] of values) {
    if (bytes === 2) view.setUint16(at, value, true);
    else view.setUint32(at, value, true);
    at += bytes;
  }
  return new Uint8Array(view.buffer);
}

// entries: [{name, blob, crc, size}]. {zip}: the archive as a Blob;
// {tooLarge: true} when it would be too large for a zip file without
// Zip64; {twice: name} for two entries of one name, which the plan never
// gives (an unzip would keep one of them).
function makeZip(entries, date = new Date()) {
  const {time, day} = dosDateTime(date);
  const utf8Names = 0x0800;
  const madeOnUnix = (3 << 8) | 20;
  const regularFile644 = (0o100644 << 16) >>> 0;
  const parts = [];
  const directory = [];
  const names = new Set();
  let offset = 0;
  for (const entry of entries) {
    if (names.has(entry.name)) return {twice: entry.name};
    names.add(entry.name);
    const name = new TextEncoder().encode(entry.name);
    const common = [[20, 2], [utf8Names, 2], [0, 2], [time, 2], [day, 2], [entry.crc, 4], [entry.size, 4],
      [entry.size, 4], [name.length, 2], [0, 2]];
    const local = littleEndian([[0x04034b50, 4], ...common]);
    if (offset + local.length + name.length + entry.size > zipLimit) return {tooLarge: true};
    parts.push(local, name, entry.blob);
    directory.push(littleEndian([[0x02014b50, 4], [madeOnUnix, 2], ...common, [0, 2], [0, 2], [0, 2],
      [regularFile644, 4], [offset, 4]]), name);
    offset += local.length + name.length + entry.size;
  }
  if (entries.length > 0xffff) return {tooLarge: true};
  const directorySize = directory.reduce((sum, part) => sum + part.length, 0);
  if (offset + directorySize > zipLimit) return {tooLarge: true};
  const end = littleEndian([[0x06054b50, 4], [0, 2], [0, 2], [entries.length, 2], [entries.length, 2],
    [directorySize, 4], [offset, 4], [0, 2]]);
  return {zip: new Blob([...parts, ...directory, end], {type: 'application/zip'})};
}

'use strict';
// The typesetting process of the print library. Started by the C++ side and
// kept warm: it reads one framed request at a time on stdin and answers each
// with one framed response on stdout. A frame is a 32-bit big-endian length,
// then that many bytes: a 32-bit length and a JSON header, then each binary
// part as a 32-bit length and its bytes.
//
// Request header: { theme, fonts: number of font parts (sent with the
// process's first request), sources: [[path, text]], files: [paths of the
// following parts], main, pdfa, crowded, keep }; the last part is the layout
// inputs as one JSON text in ASCII.
// Response header: { ok, error?, stage?, compile_ms, export_ms, memo }; the
// one part is the PDF; `memo` says whether the engine's memo of the print
// outlasted its export. The values the layouts mark are links to "tovik:", read
// from the PDF's link annotations by the C++ side.
//
// Fonts: one compiler serves every theme. Creating a compiler scans the
// system's font files, which costs more than many a compile; the font set is
// the system's fonts and the fonts of all themes in one fixed order, so every
// process offers each layout the same fonts and the same fallbacks.

const ROOT = '/tovik';

function u32(n) {
  const b = Buffer.alloc(4);
  b.writeUInt32BE(n >>> 0, 0);
  return b;
}

// The parts go out as they are, each in a write of its own: a PDF of many
// pages is not copied into one buffer first.
function send(header, parts = []) {
  const h = Buffer.from(JSON.stringify(header), 'utf8');
  let size = 4 + h.length;
  for (const p of parts) size += 4 + p.length;
  process.stdout.cork();
  process.stdout.write(Buffer.concat([u32(size), u32(h.length), h]));
  for (const p of parts) {
    process.stdout.write(u32(p.length));
    process.stdout.write(p);
  }
  process.stdout.uncork();
}

let typst = null;
try {
  typst = require('@myriaddreamin/typst-ts-node-compiler');
} catch (e) {
  send({ ok: false, stage: 'package', error: String((e && e.message) || e) });
  process.exitCode = 3;
}

let compiler = null;

function describe(error) {
  try {
    const diagnostics = compiler.fetchDiagnostics(error);
    if (Array.isArray(diagnostics) && diagnostics.length > 0) {
      return diagnostics
        .map((d) => {
          const where = d.path ? `${String(d.path).replace(ROOT + '/', '')}: ` : '';
          return where + (d.message || JSON.stringify(d));
        })
        .join('; ');
    }
  } catch (_) {}
  return String((error && error.message) || error);
}

// A layout of hundreds of pages leaves the engine's memo at most of the
// process's memory when the compile ends. The export needs the laid-out
// document alone; past the request's `crowded` bytes (CROWDED unless given)
// the memo is dropped, collected and its pages given back first, so the
// export does not add its own peak to the compile's. Such a process is ended
// after the request, so no later compile would have used the memo.
const CROWDED = 640 * 1024 * 1024;
function dropMemo() {
  compiler.evictCache(0);
  if (typeof global.gc === 'function') global.gc();
}

function handle(header, parts) {
  keeping = header.keep === true;
  if (!compiler) {
    if (header.fonts === undefined) return send({ ok: false, stage: 'fonts' });
    compiler = typst.NodeCompiler.create({
      workspace: ROOT,
      fontArgs: [{ fontBlobs: parts.slice(0, header.fonts) }],
    });
  }
  const files = parts.slice(header.fonts || 0, parts.length - 1);
  // The inputs come as ASCII (every other character escaped in the JSON):
  // read byte for byte, they make a one-byte string without decoding.
  const inputs = parts[parts.length - 1].toString('latin1');
  compiler.resetShadow();
  for (const [path, text] of header.sources) compiler.addSource(`${ROOT}/${path}`, text);
  header.files.forEach((path, i) => compiler.mapShadow(`${ROOT}/${path}`, files[i]));

  const t0 = process.hrtime.bigint();
  let result;
  try {
    result = compiler.compile({ mainFilePath: `${ROOT}/${header.main}`, inputs: { data: inputs } });
  } catch (e) {
    return send({ ok: false, stage: 'compile', error: String((e && e.message) || e) });
  }
  const error = result.takeError();
  if (error) return send({ ok: false, stage: 'compile', error: describe(error) });
  const doc = result.result;
  const crowded = process.memoryUsage().rss > (header.crowded || CROWDED);
  if (crowded) {
    dropMemo();
    giveBack();
  }
  const t1 = process.hrtime.bigint();
  let pdf;
  try {
    pdf = compiler.pdf(doc, header.pdfa ? { pdfStandard: 'a-3b' } : {});
  } catch (e) {
    const text = String((e && e.message) || e);
    return send({ ok: false, stage: /standard/i.test(text) ? 'standard' : 'export', error: text });
  }
  const t2 = process.hrtime.bigint();
  send(
    { ok: true, compile_ms: Number(t1 - t0) / 1e6, export_ms: Number(t2 - t1) / 1e6, memo: !crowded },
    [pdf],
  );
}

// What the engine memoized is kept for the documents in view only: a result
// not used by the last KEEP requests is dropped after each request. The
// previews of 18 layouts and a print of hundreds of pages would otherwise
// all stay, and grow with every edit.
const KEEP = 2;
function handleAndEvict(header, parts) {
  try {
    handle(header, parts);
  } finally {
    if (compiler) compiler.evictCache(KEEP);
  }
}

// Quiet for QUIET ms, the process drops what the engine memoized, collects
// its garbage (documents the engine still holds until then) and gives the
// freed pages back to the system: the engine's freed memory would otherwise
// stay with the process. A warm compiler lays a short invoice out again in a
// few tens of milliseconds, so little is lost when the next request comes.
// A print in view (`keep`: a view shows it and typesets it again after each
// edit) keeps the memo of its last requests across the quiet spell, so that
// the print after an edit and a pause reuses the layout of every unchanged
// line; what other requests left was trimmed after each request, and the
// C++ side ends the process once the print is out of view if it then holds
// more than it may keep at rest.
const QUIET = 2000;
let keeping = false;
let giveBack = () => {};
try {
  const trimmer = { exports: {} };
  process.dlopen(trimmer, process.env.TOVIK_TYPESETTER_TRIM);
  if (typeof trimmer.exports.trim === 'function') giveBack = trimmer.exports.trim;
} catch (_) {}
let quietTimer = null;
// The engine's objects the collection finds are freed by their finalizers,
// which run after it: the pages go back a moment later.
function rest() {
  quietTimer = null;
  if (compiler && !keeping) dropMemo();
  else if (typeof global.gc === 'function') global.gc();
  setTimeout(giveBack, 100).unref();
}
function restWhenQuiet() {
  if (quietTimer) clearTimeout(quietTimer);
  quietTimer = setTimeout(rest, QUIET);
  quietTimer.unref();
}

// Chunks are kept as they come and joined once a whole frame is there, so a
// large request is copied once, not once per chunk.
let chunks = [];
let buffered = 0;
function joined() {
  if (chunks.length > 1) chunks = [Buffer.concat(chunks, buffered)];
  return chunks[0];
}
function receive(chunk) {
  if (quietTimer) {
    clearTimeout(quietTimer);
    quietTimer = null;
  }
  chunks.push(chunk);
  buffered += chunk.length;
  while (buffered >= 4) {
    const first = chunks[0].length >= 4 ? chunks[0] : joined();
    const size = first.readUInt32BE(0);
    if (buffered < 4 + size) break;
    const all = joined();
    const frame = all.subarray(4, 4 + size);
    chunks = all.length > 4 + size ? [all.subarray(4 + size)] : [];
    buffered = all.length - 4 - size;
    const headerSize = frame.readUInt32BE(0);
    const header = JSON.parse(frame.subarray(4, 4 + headerSize).toString('utf8'));
    const parts = [];
    for (let at = 4 + headerSize; at < frame.length; ) {
      const n = frame.readUInt32BE(at);
      parts.push(frame.subarray(at + 4, at + 4 + n));
      at += 4 + n;
    }
    try {
      handleAndEvict(header, parts);
    } catch (e) {
      send({ ok: false, stage: 'compile', error: String((e && e.stack) || e) });
    }
  }
  if (buffered === 0) restWhenQuiet();
}

// The program that started this process may end while the main thread is
// held in a long compile, where no 'end' of stdin is read: a thread of its
// own reads the lifeline (descriptor 3, whose other end only that program
// holds) and ends this process at once when it reaches the end.
const LIFELINE = `
const fs = require('fs');
const buffer = Buffer.alloc(64);
for (;;) {
  let n = 0;
  try {
    n = fs.readSync(3, buffer, 0, buffer.length, null);
  } catch (e) {
    if (e.code === 'EAGAIN' || e.code === 'EINTR') continue;
  }
  if (n === 0) process.kill(process.pid, 'SIGKILL');
}
`;

if (typst) {
  const { Worker } = require('worker_threads');
  new Worker(LIFELINE, { eval: true }).unref();
  process.stdin.on('data', receive);
  process.stdin.on('end', () => process.exit(0));
}

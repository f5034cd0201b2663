// The page's module against the native programs: for every example, every
// fuzz-corpus file and random files of every family that is a file, its
// text, JSON and DOT must equal pexolin-explain's byte for byte, and its
// status and answer or stop must be pexolin's.
//   PEXOLIN_WEB_RANDOM_FILES: how many random files (default 2200, 200 of
//   each of the 11 families; Missing and Directory are no bytes to give a
//   page and are left out).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const native = require('./native.js');
const { loadModule } = require('./module.js');

const randomCount = Number(process.env.PEXOLIN_WEB_RANDOM_FILES || 2200);
const width = Math.max(2, os.availableParallelism ? os.availableParallelism() : os.cpus().length);

// The first differing byte of two byte strings, for a readable failure.
function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i < n && a[i] === b[i]) i++;
  const show = (x) => JSON.stringify(Buffer.from(x.subarray(Math.max(0, i - 40), i + 40)).toString('latin1'));
  return `at byte ${i} of ${a.length} / ${b.length}: page ${show(a)}, native ${show(b)}`;
}

function sameBytes(page, nativeOut, what, file) {
  const a = Buffer.from(page);
  if (!a.equals(nativeOut)) assert.fail(`${what} of ${file} differs ${firstDifference(a, nativeOut)}`);
}

// The native text without the summary line that closes it (and the blank
// line before it): the page shows one file's report alone.
function withoutSummary(out, file) {
  const text = out.toString('latin1');
  const summary = /\n\n[^\n]*: [0-9,]+ errors?, [0-9,]+ warnings?\n$/.exec(text);
  if (!summary) assert.fail(`no summary line at the end of the text of ${file}`);
  return out.subarray(0, summary.index + 1);
}

// Compares the module's reports on `file` with the native programs'; `dir`
// is a scratch directory for pexolin's run.
async function compare(m, file, dir) {
  const bytes = fs.readFileSync(file);
  const page = m.explainBytes(bytes, file);
  const [text, json, dot, run] = await Promise.all([
    // The page lists every warning; the command line, the first 10 of a kind.
    native.run(native.programs.explain, ['--all-warnings', file]),
    native.run(native.programs.explain, ['--json', file]),
    native.run(native.programs.explain, ['--dot', file]),
    native.runPexolin(file, dir),
  ]);
  sameBytes(page.text, withoutSummary(text.stdout, file), 'text', file);
  // pexolin-explain ends its JSON with a line end; the module gives the object.
  sameBytes(Buffer.concat([Buffer.from(page.json), Buffer.from('\n')]), json.stdout, 'JSON', file);
  sameBytes(page.dot, dot.stdout, 'DOT', file);
  for (const r of [text, json, dot]) assert.equal(page.status, r.status, `explain's status on ${file}`);
  assert.equal(page.status, run.status, `pexolin's status on ${file}`);
  if (run.status === 0) {
    assert.equal(page.stopLine, '', file);
    assert.equal(`${page.answer}\r\n`, run.result.toString('latin1'), `answer on ${file}`);
  } else {
    assert.equal(page.answer, '', file);
    assert.equal(`${page.stopLine}\r\n`, run.stdout.toString('latin1'), `stop on ${file}`);
  }
  // pexolin alone in the module says the same as pexolin.
  const solved = m.solveBytes(bytes);
  assert.equal(solved.status, run.status, `module's pexolin status on ${file}`);
  assert.equal(solved.output, run.stdout.toString('latin1'), `module's pexolin output on ${file}`);
  assert.equal(solved.result, run.result === null ? '' : run.result.toString('latin1'), file);
  // The JSON the page offers for download parses, and says the same.
  const parsed = JSON.parse(Buffer.from(page.json).toString('utf8'));
  assert.equal(parsed.status, page.status);
}

async function compareAll(files) {
  const m = await loadModule();
  const dirs = Array.from({ length: width }, () => fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-run-')));
  try {
    await native.eachAtOnce(files, width, (file, lane) => compare(m, file, dirs[lane]));
  } finally {
    for (const d of dirs) fs.rmSync(d, { recursive: true, force: true });
  }
}

test('every example and fuzz-corpus file', async () => {
  const files = native.fixedInputs();
  assert.ok(files.some((f) => f.endsWith('three-nodes.in')));
  await compareAll(files);
});

test('random files of every family', async () => {
  const { dir, files } = await native.randomInputs(randomCount, 17);
  try {
    const regular = files.filter((f) => fs.existsSync(f) && fs.statSync(f).isFile());
    // Nine of the eleven families are files.
    assert.ok(regular.length >= Math.floor(randomCount * 9 / 11), `${regular.length} files`);
    await compareAll(regular);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('bytes that are not text, and no bytes at all', async () => {
  const m = await loadModule();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-web-'));
  try {
    const cases = {
      'empty.in': Buffer.alloc(0),
      'junk.in': Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 151 + 7) & 255)),
      'latin1.in': Buffer.from('2 1\r\n1 2 \xe9 4\r\n', 'latin1'),
      'lf.in': Buffer.from('3 2\n1 2 1 4\n2 3 -3 5\n'),
      'mark.in': Buffer.from('3 2\r\n1 2 1 4\x1a\r\n2 3 -3 5\r\n'),
    };
    const runDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-run-'));
    for (const [name, bytes] of Object.entries(cases)) {
      const file = path.join(dir, name);
      fs.writeFileSync(file, bytes);
      await compare(m, file, runDir);
    }
    fs.rmSync(runDir, { recursive: true, force: true });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The native programs the page must agree with, and the files to try: the
// examples, the fuzz corpora and pexolin-random-inputs' families.
'use strict';
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const bin = process.env.PEXOLIN_BIN_DIR || path.join(root, 'build-release');
const programs = {
  pexolin: path.join(bin, 'pexolin'),
  explain: path.join(bin, 'pexolin-explain'),
  randomInputs: path.join(bin, 'pexolin-random-inputs'),
};

// Runs `file` with `args`; resolves to { status, stdout (a Buffer) }.
function run(file, args, options = {}) {
  return new Promise((resolve, reject) => {
    execFile(file, args, { encoding: 'buffer', maxBuffer: 1 << 30, ...options },
      (error, stdout) => {
        if (error && typeof error.code !== 'number') { reject(error); return; }
        resolve({ status: error ? error.code : 0, stdout });
      });
  });
}

// pexolin itself on `file`, in a directory of its own: its status, what it
// printed, and the result file it left (or null).
async function runPexolin(file, dir) {
  fs.copyFileSync(file, path.join(dir, '8-pexo~1.in'));
  const out = path.join(dir, 'pexolin.out');
  fs.rmSync(out, { force: true });
  const { status, stdout } = await run(programs.pexolin, [], { cwd: dir });
  return { status, stdout, result: fs.existsSync(out) ? fs.readFileSync(out) : null };
}

// The example and fuzz-corpus files.
function fixedInputs() {
  const files = [];
  const examples = path.join(root, 'examples');
  for (const name of fs.readdirSync(examples).sort()) {
    if (name.endsWith('.in')) files.push(path.join(examples, name));
  }
  const corpora = path.join(root, 'fuzz', 'corpus');
  for (const corpus of fs.readdirSync(corpora).sort()) {
    for (const name of fs.readdirSync(path.join(corpora, corpus)).sort()) {
      files.push(path.join(corpora, corpus, name));
    }
  }
  return files;
}

// `count` random inputs in a new directory, cycling through every family.
async function randomInputs(count, seed) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-web-'));
  const { status, stdout } = await run(programs.randomInputs, [dir, String(count), String(seed)]);
  if (status !== 0) throw new Error(`pexolin-random-inputs ended with ${status}`);
  return { dir, files: stdout.toString().split('\n').filter(Boolean) };
}

// Runs `work` on every item, at most `width` at once.
async function eachAtOnce(items, width, work) {
  let next = 0;
  const lanes = Array.from({ length: width }, async (_, lane) => {
    while (next < items.length) {
      const i = next++;
      await work(items[i], lane);
    }
  });
  await Promise.all(lanes);
}

module.exports = { root, programs, run, runPexolin, fixedInputs, randomInputs, eachAtOnce };

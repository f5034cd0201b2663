// The module's time to solve and to explain a 5000-line file, in Node's V8,
// beside the native pexolin and pexolin-explain on the same file:
//   node web/bench.js [RUNS]      (after cmake --workflow --preset web and the release build)
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const native = require('./test/native.js');
const { loadModule } = require('./test/module.js');

const runs = Number(process.argv[2] || 20);
const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function time(f) {
  const t = process.hrtime.bigint();
  f();
  return Number(process.hrtime.bigint() - t) / 1e6;
}

(async () => {
  const { dir, files } = await native.randomInputs(9, 5);  // the ninth: 100 nodes, about 5000 lines
  const file = files[8];
  const bytes = fs.readFileSync(file);
  const started = process.hrtime.bigint();
  const m = await loadModule();
  const load = Number(process.hrtime.bigint() - started) / 1e6;
  m.explainBytes(bytes, file);
  const pageSolve = median(Array.from({ length: runs }, () => time(() => m.solveBytes(bytes))));
  const page = median(Array.from({ length: runs }, () => time(() => m.explainBytes(bytes, file))));
  fs.copyFileSync(file, path.join(dir, '8-pexo~1.in'));
  const solve = median(Array.from({ length: runs }, () => time(() => execFileSync(native.programs.pexolin, [], { cwd: dir, stdio: 'ignore' }))));
  const explain = median(Array.from({ length: runs }, () => time(() => execFileSync(native.programs.explain, ['--json', file], { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] }))));
  console.log(`${bytes.length} bytes, ${bytes.toString('latin1').split('\r\n').length} lines; medians of ${runs} runs`);
  console.log(`module load ${load.toFixed(1)} ms; module solve ${pageSolve.toFixed(1)} ms, module explain (text, JSON and DOT) ${page.toFixed(1)} ms`);
  console.log(`native pexolin ${solve.toFixed(1)} ms, native pexolin-explain --json ${explain.toFixed(1)} ms (each a whole process)`);
  fs.rmSync(dir, { recursive: true, force: true });
})();

// The page in chromium on a 5000-line file and a 50 MB one: the time from
// choosing the file to its answer shown, and the longest task the page's
// thread ran meanwhile (a longtask observer; none is reported under 50 ms):
//   node web/bench_page.js [RUNS]   (after the release build and the web preset)
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const native = require('./test/native.js');
const { site } = require('./test/module.js');

const runs = Number(process.argv[2] || 5);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const server = spawn(process.execPath, [path.join(__dirname, 'serve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const origin = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(d.toString().trim())));
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', `--user-data-dir=${userData}`];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.PEXOLIN_CHROMIUM || '/usr/bin/chromium', args, userDataDir: userData });
  const { dir, files } = await native.randomInputs(9, 5);
  const big = path.join(dir, 'big.in');
  fs.writeFileSync(big, Buffer.alloc(50 * 1024 * 1024, '1 '));
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(origin);
    await page.waitForSelector('body[data-ready="true"]');
    await page.evaluate(() => {
      window.longest = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.longest = Math.max(window.longest, e.duration);
      }).observe({ type: 'longtask' });
    });
    for (const [what, file] of [['5000 lines', files[8]], ['50 MB', big]]) {
      const shown = [], longest = [];
      for (let i = 0; i < runs; i++) {
        await page.evaluate(() => { window.longest = 0; delete document.body.dataset.shownAt; });
        await (await page.$('#chooser')).uploadFile(file);
        await page.waitForSelector('body[data-shown-at][data-shown]', { timeout: 60000 });
        await page.waitForSelector('#drawing svg, #drawing .error', { timeout: 60000 });
        await new Promise((resolve) => setTimeout(resolve, 200));  // the observer reports late
        const t = await page.evaluate(() => [Number(document.body.dataset.shownAt) - Number(document.body.dataset.chosenAt), window.longest]);
        shown.push(t[0]);
        longest.push(t[1]);
      }
      console.log(`${what}: answer shown ${median(shown).toFixed(0)} ms after choosing (median of ${runs}); ` +
        `longest task ${Math.max(...longest).toFixed(0)} ms (0: none over 50 ms), drawing included`);
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(userData, { recursive: true, force: true });
  }
})();

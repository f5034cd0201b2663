// Takes the README's screenshots of the page: a normal file and a stopped
// one, into doc/ (run after cmake --workflow --preset web; serves the site on 127.0.0.1).
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..');
(async () => {
  const server = spawn(process.execPath, [path.join(__dirname, 'serve.js'), path.join(__dirname, '..', 'build-web', 'site'), '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const origin = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(d.toString().trim())));
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${userData}`];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.PEXOLIN_CHROMIUM || '/usr/bin/chromium', args, userDataDir: userData });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 1400 });
    await page.goto(origin);
    await page.waitForSelector('body[data-ready="true"]');
    const stopped = path.join(userData, 'late-word.in');
    fs.writeFileSync(stopped, '3 2\r\n1 2 1 4\r\n2 3 -3 q5\r\n');
    for (const [file, shot] of [[path.join(root, 'examples', 'three-nodes.in'), 'web-answer.png'], [stopped, 'web-stop.png']]) {
      await (await page.$('#chooser')).uploadFile(file);
      await page.waitForFunction((n) => document.getElementById('status').textContent.includes(n), {}, path.basename(file));
      await page.waitForSelector('#drawing svg');
      await page.screenshot({ path: path.join(root, 'doc', shot), fullPage: true });
      console.log(`doc/${shot}`);
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(userData, { recursive: true, force: true });
  }
})();

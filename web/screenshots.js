// Takes the README's screenshots of the page into doc/: an answer and a stop
// that LF line ends explain, 1280 and 390 pixels wide, light and dark
// (run after cmake --workflow --preset web; serves the site on 127.0.0.1).
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..');
(async () => {
  const server = spawn(process.execPath, [path.join(__dirname, 'serve.js'), path.join(root, 'build-web', 'site'), '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const origin = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(d.toString().trim())));
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', `--user-data-dir=${userData}`];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.PEXOLIN_CHROMIUM || '/usr/bin/chromium', args, userDataDir: userData });
  try {
    const lf = path.join(userData, 'lf-ends.in');
    fs.writeFileSync(lf, '3 2\n1 2 1 4\n2 3 -3 5\n');
    const files = { answer: path.join(root, 'examples', 'three-nodes.in'), lf };
    for (const scheme of ['light', 'dark']) {
      for (const width of [1280, 390]) {
        const page = await browser.newPage();
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await page.setViewport(width === 390 ? { width, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 } : { width, height: 900 });
        await page.goto(origin);
        await page.waitForSelector('body[data-ready="true"]');
        for (const [what, file] of Object.entries(files)) {
          await (await page.$('#chooser')).uploadFile(file);
          await page.waitForFunction((n) => document.getElementById('status').textContent.startsWith(`Explained ${n} `) &&
            document.body.dataset.shown !== undefined, {}, path.basename(file));
          await page.waitForSelector('#drawing svg');
          await page.evaluate(() => window.scrollTo(0, 0));
          const shot = `web-${what}-${width}-${scheme}.png`;
          await page.screenshot({ path: path.join(root, 'doc', shot), fullPage: true });
          console.log(`doc/${shot}`);
        }
        await page.close();
      }
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(userData, { recursive: true, force: true });
  }
})();

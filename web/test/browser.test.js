// The built site in a real browser: Debian's chromium driven by
// puppeteer-core against web/serve.js on 127.0.0.1, which the test starts and
// stops. Files go in through the page's own file input (or its paste box);
// what the page shows is checked against the native programs.
//   PEXOLIN_CHROMIUM: the browser (default /usr/bin/chromium).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const native = require('./native.js');
const { site } = require('./module.js');

const chromium = process.env.PEXOLIN_CHROMIUM || '/usr/bin/chromium';
const examples = path.join(native.root, 'examples');

let server, origin, browser, page, scratch, userData;
const problems = [];  // console errors, page errors, requests elsewhere

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(process.execPath, [path.join(__dirname, '..', 'serve.js'), site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.stdout.once('data', (d) => resolve(d.toString().trim().replace(/\/$/, '')));
  });
}

test.before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-page-'));
  userData = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-chromium-'));
  origin = await startServer();
  assert.match(origin, /^http:\/\/127\.0\.0\.1:\d+$/);
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    `--user-data-dir=${userData}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: userData });
  page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => {
    const url = r.url();
    if (!url.startsWith(`${origin}/`) && !url.startsWith('data:') && !url.startsWith('blob:')) {
      problems.push(`request to ${url}`);
    }
  });
  await page.goto(`${origin}/`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 });
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.rmSync(userData, { recursive: true, force: true });
});

// Gives `file` to the page through its file input; waits for the page to say so.
async function choose(file) {
  const input = await page.$('#chooser');
  await input.uploadFile(file);
  await page.waitForFunction((name) => document.getElementById('status').textContent.includes(name),
    { timeout: 20000 }, path.basename(file));
}

function place(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

async function nativeJson(file) {
  const { stdout } = await native.run(native.programs.explain, ['--json', file]);
  return JSON.parse(stdout.toString('utf8'));
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);

test('answers, as pexolin gives them', async (t) => {
  const cases = [
    { file: path.join(examples, 'three-nodes.in'), answer: '7' },
    { file: path.join(examples, 'no-nodes.in'), answer: 'NU' },
    { file: path.join(examples, 'ring.in') },
    { file: path.join(examples, 'negative.in') },
    { file: path.join(examples, 'comments.in') },
  ];
  for (const c of cases) {
    await t.test(path.basename(c.file), async () => {
      const run = await native.runPexolin(c.file, scratch);
      assert.equal(run.status, 0);
      const expected = run.result.toString('latin1').replace(/\r\n$/, '');
      if (c.answer) assert.equal(expected, c.answer);
      await choose(c.file);
      assert.equal(await text('#answer'), expected);
      assert.equal(await page.$('#stop-line'), null);
    });
  }
});

test('stops, with the token at fault marked on its line', async (t) => {
  const cases = [
    { name: 'word.in', bytes: '3 x\r\n1 2 1 4\r\n' },
    { name: 'late-word.in', bytes: '3 2\r\n1 2 1 4\r\n2 3 -3 q5\r\n' },
    { name: 'too-many-nodes.in', bytes: '101 1\r\n1 2 1 4\r\n' },
    { name: 'lf-ends.in', bytes: '3 2\n1 2 1 4\n2 3 oops 5\n' },
    { name: 'junk.in', bytes: Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 197 + 11) & 255)) },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const file = place(c.name, c.bytes);
      const run = await native.runPexolin(file, scratch);
      assert.notEqual(run.status, 0, 'a stop');
      const x = await nativeJson(file);
      await choose(file);
      assert.equal(`${await text('#stop-line')}\r\n`, run.stdout.toString('latin1'));
      assert.ok((await text('#cause')).includes(x.stop.explanation));
      if (x.stop.column === null) {
        assert.ok(await page.$(`#source .line.at-fault[data-line="${x.stop.line}"]`));
      } else if (x.stop.token === null) {
        assert.ok(await page.$(`#source .line[data-line="${x.stop.line}"] mark.here`));
      } else {
        const marked = await page.$eval(`#source .line[data-line="${x.stop.line}"] mark.fault`, (e) => e.textContent);
        // The token as shown: its bytes, control bytes as their symbols.
        assert.equal(marked.length, x.stop.token.length);
        if (/^[\x21-\x7e]+$/.test(x.stop.token)) assert.equal(marked, x.stop.token);
      }
    });
  }
});

test('a "here" where no number was left, and warnings beside their lines', async (t) => {
  await t.test('cut short', async () => {
    const file = place('short.in', '3 2\r\n1 2 1 4\r\n');
    const x = await nativeJson(file);
    assert.equal(x.stop.token, null);
    await choose(file);
    assert.equal(await page.$$eval('#source mark.here', (m) => m.length), 1);
    assert.ok(await page.$(`#source .line[data-line="${x.stop.line}"] mark.here`));
  });
  await t.test('hexadecimal and lone LF', async () => {
    const file = place('warned.in', '3 2\r\n1 2 $a 4\r\n2 3 -3 5\n\r\n');
    const x = await nativeJson(file);
    const placed = x.warnings.filter((w) => w.line !== null);
    assert.ok(placed.length > 0, 'explain warns');
    await choose(file);
    for (const w of placed) {
      // The page names the file as it was chosen.
      w.message = w.message.replaceAll(file, path.basename(file));
      const beside = await page.$$eval(`#source .line[data-line="${w.line}"] .warning`, (e) => e.map((n) => n.textContent));
      assert.ok(beside.some((b) => b.includes(w.message)), `line ${w.line}: ${w.message}`);
    }
  });
});

test('the drawing shows selected and unselected pairs as explain draws them', async (t) => {
  for (const name of ['three-nodes.in', 'ring.in', 'negative.in']) {
    await t.test(name, async () => {
      const file = path.join(examples, name);
      const { stdout } = await native.run(native.programs.explain, ['--dot', file]);
      const styles = new Map();
      for (const m of stdout.toString().matchAll(/^\s*(\d+) -- (\d+) \[.*style=(\w+)/gm)) {
        styles.set(`${m[1]}--${m[2]}`, m[3]);
      }
      assert.ok(styles.size > 0);
      await choose(file);
      await page.waitForSelector('#drawing svg', { timeout: 20000 });
      const edges = await page.$$eval('#drawing svg g.edge', (gs) => gs.map((g) => ({
        title: g.querySelector('title').textContent,
        dashed: g.querySelector('path').hasAttribute('stroke-dasharray'),
        bold: g.querySelector('path').getAttribute('stroke-width') === '2',
      })));
      assert.equal(edges.length, styles.size);
      for (const e of edges) {
        assert.ok(styles.has(e.title), e.title);
        assert.equal(e.dashed, styles.get(e.title) === 'dashed', e.title);
        assert.equal(e.bold, styles.get(e.title) === 'bold', e.title);
      }
    });
  }
});

test('the charges, one row a line, and the selected pairs in order', async () => {
  const { files, dir } = await native.randomInputs(1, 3);  // family 0: a well-formed network
  try {
    const x = await nativeJson(files[0]);
    assert.equal(x.status, 0);
    await choose(files[0]);
    const rows = await page.$$eval('#charges tbody tr', (trs) => trs.map((tr) => ({
      cells: [...tr.cells].map((c) => c.textContent), selected: tr.classList.contains('selected'),
    })));
    assert.equal(rows.length, x.charges.length);
    x.charges.forEach((c, i) => {
      assert.deepEqual(rows[i].cells, [c.line, c.from, c.to, c.selectedCost, c.unselectedCost, c.selected ? 'yes' : 'no', c.charge].map(String));
      assert.equal(rows[i].selected, c.selected);
    });
    const pairs = await page.$$eval('#selected li', (li) => li.map((l) => l.textContent));
    assert.deepEqual(pairs.map((p) => p.split(',')[0]), x.selected.map((p) => `${p.from}–${p.to}`));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('pasted text gets CR LF line ends', async () => {
  const typed = fs.readFileSync(path.join(examples, 'three-nodes.in'), 'latin1').replace(/\r\n/g, '\n');
  await page.$eval('#paste-box', (d) => { d.open = true; });
  await page.$eval('#paste', (e, v) => { e.value = v; }, typed);
  await page.click('#run-paste');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('pasted'));
  assert.equal(await text('#answer'), '7');  // with LF alone pexolin would read one line
  assert.match(await text('#paste-box'), /CR LF/);
});

test('a 5000-line file, a file too large, and an empty one', async (t) => {
  await t.test('5000 lines', async () => {
    const { files, dir } = await native.randomInputs(9, 5);  // the ninth: family ManyLines
    try {
      const x = await nativeJson(files[8]);
      await choose(files[8]);
      if (x.status === 0) assert.equal(await text('#answer'), x.answer);
      else assert.equal(await text('#stop-line'), x.stop.message);
      const lines = fs.readFileSync(files[8]).toString('latin1').split(/\r\n|\r|\n/).length;
      assert.ok(lines >= 4990);
      assert.ok(await page.$(`#source .line[data-line="${lines}"]`), 'the last line is shown');
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
  await t.test('50 MB', async () => {
    const file = place('big.in', Buffer.alloc(50 * 1024 * 1024, '1 '));
    await choose(file);
    assert.match(await text('#status'), /50\.0 MB.*pexolin-explain --json/);
    assert.equal(await page.$eval('#status', (e) => e.classList.contains('error')), true);
    assert.equal(await page.$eval('#result', (e) => e.hidden), true);
    fs.rmSync(file);
  });
  await t.test('empty', async () => {
    const file = place('empty.in', '');
    const run = await native.runPexolin(file, scratch);
    await choose(file);
    if (run.status === 0) assert.equal(await text('#answer'), run.result.toString('latin1').replace(/\r\n$/, ''));
    else assert.equal(`${await text('#stop-line')}\r\n`, run.stdout.toString('latin1'));
  });
});

test('the JSON download is explain\'s report', async () => {
  const file = path.join(examples, 'ring.in');
  await choose(file);
  const got = await page.$eval('#download-json', async (a) => (await fetch(a.href)).text());
  const { stdout } = await native.run(native.programs.explain, ['--json', file]);
  // The page names the file as it was chosen; explain as it was given.
  assert.deepEqual({ ...JSON.parse(got), file: null }, { ...JSON.parse(stdout.toString()), file: null });
  assert.equal(await text('#command'), 'pexolin-explain --json ring.in');
});

test('no console error, no request but to the page\'s own origin', () => {
  assert.deepEqual(problems, []);
});

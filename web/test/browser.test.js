// The built site in a real browser: Debian's chromium driven by
// puppeteer-core against web/serve.js on 127.0.0.1, which the test starts and
// stops. Files go in through the page's own file input (or its paste box);
// what the page shows is checked against the native programs; axe-core
// checks it against WCAG 2.1 A and AA.
//   PEXOLIN_CHROMIUM: the browser (default /usr/bin/chromium).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const native = require('./native.js');
const { site } = require('./module.js');

const chromium = process.env.PEXOLIN_CHROMIUM || '/usr/bin/chromium';
const examples = path.join(native.root, 'examples');
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let server, origin, browser, page, scratch, userData, manyLines;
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
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    `--user-data-dir=${userData}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: userData });
  page = await openPage(`${origin}/`, `${origin}/`);
  // The ninth random file: family ManyLines, 100 nodes and about 5000 lines.
  manyLines = await native.randomInputs(9, 5);
});

// A page on `url`, whose problems (console errors, page errors, policy
// violations, requests but to `allowed`) are gathered.
async function openPage(url, allowed) {
  const p = await browser.newPage();
  await p.setViewport({ width: 1280, height: 900 });
  p.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  p.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  p.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(allowed) && !u.startsWith('data:') && !u.startsWith('blob:')) problems.push(`request to ${u}`);
  });
  await p.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  await p.goto(url);
  await p.waitForSelector('body[data-ready="true"]', { timeout: 20000 });
  return p;
}

test.after(async () => {
  if (manyLines) fs.rmSync(manyLines.dir, { recursive: true, force: true });
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.rmSync(userData, { recursive: true, force: true });
});

// Gives `file` to the page through its file input; waits for the page to
// say it explained it.
async function choose(file, p = page) {
  const input = await p.$('#chooser');
  await input.uploadFile(file);
  await explained(path.basename(file), p);
}

// The page has said it explained `name`, and shown all of it.
function explained(name, p = page) {
  return p.waitForFunction((n) => document.getElementById('status').textContent.startsWith(`Explained ${n} `) &&
    document.body.dataset.shown !== undefined, { timeout: 30000 }, name);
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
      assert.ok((await text('#explanation')).includes(x.stop.explanation));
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
      const beside = await page.$$eval(`#source .warning[data-line="${w.line}"]`, (e) => e.map((n) => n.textContent));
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
  await explained('pasted.in');
  assert.equal(await text('#answer'), '7');  // with LF alone pexolin would read one line
  assert.match(await text('#paste-box'), /CR LF/);
  // No file is named pasted.in: the command reads the text from standard input.
  const command = await text('#command');
  assert.match(command, /^pexolin-explain --json - /);
  const piped = spawnSync(native.programs.explain, ['--json', '-'], { input: typed.replace(/\n/g, '\r\n') });
  assert.equal(JSON.parse(piped.stdout.toString()).answer, '7');
});

test('several files chosen or dropped at once: each has its button, the first is explained', async () => {
  const files = [path.join(examples, 'three-nodes.in'), path.join(examples, 'ring.in')];
  const input = await page.$('#chooser');
  await input.uploadFile(...files);
  await explained('three-nodes.in');
  assert.equal(await text('#answer'), '7');
  const buttons = await page.$$eval('#given button', (b) => b.map((x) => x.textContent));
  assert.deepEqual(buttons, ['three-nodes.in', 'ring.in']);
  assert.match(await text('#given-note'), /^2 files given/);
  await page.click('#given li:nth-child(2) button');
  await explained('ring.in');
  const ring = await native.runPexolin(files[1], scratch);
  assert.equal(await text('#answer'), ring.result.toString('latin1').replace(/\r\n$/, ''));
  // One file alone needs no list.
  await choose(files[0]);
  assert.equal(await page.$eval('#given-box', (b) => b.hidden), true);
});

test('a 5000-line file, a 50 MB one, one too large, and an empty one', async (t) => {
  await t.test('5000 lines', async () => {
    const file = manyLines.files[8];
    const x = await nativeJson(file);
    await choose(file);
    if (x.status === 0) assert.equal(await text('#answer'), x.answer);
    else assert.equal(await text('#stop-line'), x.stop.message);
    const lines = fs.readFileSync(file).toString('latin1').split('\r\n').length - 1;
    assert.ok(lines >= 4990);
    // The first rows, then all of them on request.
    const rows = () => page.$$eval('#source .line[data-line]', (r) => r.length);
    assert.ok(await rows() < lines);
    await page.click('#source-all');
    assert.equal(await rows(), lines);
    if (x.status === 0) {
      assert.ok((await page.$$('#charges tbody tr')).length < x.charges.length);
      await page.click('#charges-all');
      assert.equal((await page.$$('#charges tbody tr')).length, x.charges.length);
    }
  });
  await t.test('50 MB', async () => {
    const file = place('big.in', Buffer.alloc(50 * 1024 * 1024, '1 '));
    const run = await native.runPexolin(file, scratch);
    await choose(file);
    if (run.status === 0) assert.equal(await text('#answer'), run.result.toString('latin1').replace(/\r\n$/, ''));
    else assert.equal(`${await text('#stop-line')}\r\n`, run.stdout.toString('latin1'));
    fs.rmSync(file);
  });
  await t.test('over 256 MB', async () => {
    const file = path.join(scratch, 'huge.in');
    fs.closeSync(fs.openSync(file, 'w'));
    fs.truncateSync(file, 257 * 1024 * 1024);  // sparse: no disk taken
    await (await page.$('#chooser')).uploadFile(file);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('257.0 MB'));
    assert.match(await text('#status'), /257\.0 MB.*256 MB.*pexolin-explain --json huge\.in/);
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
    assert.match(await text('#source-note'), /^0 lines/);
  });
});

test('a file dropped anywhere on the page is explained, with a drop state meanwhile', async () => {
  const bytes = [...fs.readFileSync(path.join(examples, 'three-nodes.in'))];
  const state = await page.evaluate((b) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(b)], 'dropped.in'));
    const at = document.querySelector('header p');  // far from any control
    at.dispatchEvent(new DragEvent('dragenter', { dataTransfer: data, bubbles: true }));
    const over = !at.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
    const shown = document.body.classList.contains('dropping') && getComputedStyle(document.getElementById('drop-note')).display !== 'none';
    at.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    return { over, shown, after: document.body.classList.contains('dropping') };
  }, bytes);
  assert.deepEqual(state, { over: true, shown: true, after: false });
  await explained('dropped.in');
  assert.equal(await text('#answer'), '7');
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

// WCAG 2.1 A and AA as axe-core checks them, on the page as it stands.
async function accessibilityViolations(p = page) {
  await p.evaluate(axeSource);  // through DevTools, which the page's policy does not govern
  return p.evaluate(async () => {
    const r = await axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } });
    return r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

const lfStop = () => place('lf-ends.in', '3 2\n1 2 1 4\n2 3 -3 5\n');
const pastTheEnd = () => place('past-the-end.in', `100 51\r\n${'1 1 0 0\r\n'.repeat(51)}`);

test('by keyboard: Tab reaches the button, Enter opens the chooser, the answer is announced', async () => {
  const p = await openPage(`${origin}/`, `${origin}/`);
  try {
    await p.bringToFront();  // a browser opens a chooser only for the page in front
    let focused = '';
    for (let i = 0; i < 10 && focused !== 'choose'; i++) {
      await p.keyboard.press('Tab');
      focused = await p.evaluate(() => document.activeElement.id);
    }
    assert.equal(focused, 'choose');
    assert.equal(await p.$eval('#choose', (b) => getComputedStyle(b).outlineStyle !== 'none'), true, 'a visible focus');
    const chooserShown = p.waitForFileChooser({ timeout: 10000 });
    await new Promise((resolve) => setTimeout(resolve, 500));  // the browser takes the wait on board
    await p.keyboard.press('Enter');
    const chooser = await chooserShown;
    await chooser.accept([path.join(examples, 'three-nodes.in')]);
    await explained('three-nodes.in', p);
    assert.equal(await p.$eval('#status', (e) => e.getAttribute('role')), 'status');
    assert.match(await p.$eval('#status', (e) => e.textContent), /answer is 7\./);
  } finally {
    await p.close();
  }
});

test('a stop that a warning explains says the warning first, as explain names it', async (t) => {
  const u16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('3 2\r\n1 2 1 4\r\n2 3 -3 5\r\n', 'utf16le')]);
  for (const [name, file] of [['LF line ends', lfStop()], ['UTF-16', place('wide.in', u16)]]) {
    await t.test(name, async () => {
      const x = await nativeJson(file);
      assert.notEqual(x.stopCause, null);
      const cause = x.warnings[0];
      await choose(file);
      const headline = await text('#headline');
      assert.ok(headline.includes(cause.message.replaceAll(file, path.basename(file))), headline);
      assert.equal(await page.evaluate(() => Boolean(document.getElementById('headline').compareDocumentPosition(
        document.getElementById('stop-line')) & Node.DOCUMENT_POSITION_FOLLOWING)), true, 'the cause before the stop');
      assert.match(await text('#status'), /Cause: /);
      // Said once, at the top: the file view marks the cause's line, and the
      // drawing's caption points up.
      const shown = cause.message.replaceAll(file, path.basename(file));
      const said = await page.$eval('#result', (r) => r.innerText);
      assert.equal(said.split(shown).length - 1, 1, said);
      assert.doesNotMatch(await text('#drawing-caption'), /Cause: /);
      assert.ok(await page.$(`#source .line.at-fault[data-line="${cause.line}"] .cause-mark`));
    });
  }
  await t.test('no cause: the stop\'s own explanation leads', async () => {
    const file = place('word.in', '3 x\r\n1 2 1 4\r\n');
    assert.equal((await nativeJson(file)).stopCause, null);
    await choose(file);
    assert.equal(await page.$('#headline'), null);
    assert.match(await text('#explanation'), /^Cause: /);
  });
});

test('a stop past the last line reads without "null", and every other fault is said in words', async (t) => {
  await t.test('0001:0011', async () => {
    const file = pastTheEnd();
    const x = await nativeJson(file);
    assert.equal(x.stop.location, '0001:0011');
    await choose(file);
    assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /null|undefined/);
    // Each warning in words, linked to its line.
    const items = await page.$$eval('#faults li', (li) => li.map((l) => ({ text: l.textContent, href: l.querySelector('a')?.getAttribute('href') })));
    assert.ok(items.length > 0);
    const w = x.warnings[0];
    assert.ok(items.some((i) => i.text.includes(w.message) && i.href === `#line-${w.line}`), w.message);
  });
  await t.test('other faults after a stop', async () => {
    const file = place('faults.in', '3 2\r\n1 2 x 4\r\n2 3 y 5\r\n');
    const x = await nativeJson(file);
    assert.ok(x.otherFaults.length > 0);
    await choose(file);
    const items = await page.$$eval('#faults li', (li) => li.map((l) => l.textContent));
    for (const f of x.otherFaults) {
      assert.ok(items.some((i) => i.includes(`Line ${f.line}, column ${f.column}`) && i.includes(f.explanation)), f.explanation);
    }
  });
});

test('no WCAG 2.1 A or AA violation, and nothing wider than a 390-pixel phone', async (t) => {
  const p = await openPage(`${origin}/`, `${origin}/`);
  const cases = [
    ['the empty page', null],
    ['an answer', path.join(examples, 'three-nodes.in')],
    ['a stop with an LF cause', lfStop()],
    ['the 100-node file', manyLines.files[8]],
    ['a stop past the last line', pastTheEnd()],
    ['an answer with warnings', place('warned-answer.in', '3 3\r\n1 2 1 4\r\n1 2 1 4\r\n2 3 -3 5\r\n')],
  ];
  try {
    for (const scheme of ['light', 'dark']) {
      await p.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      for (const [name, file] of cases) {
        await t.test(`${name}, ${scheme}`, async () => {
          await p.setViewport({ width: 1280, height: 900 });
          if (file) await choose(file, p);
          if (file) await p.waitForSelector('#drawing svg', { timeout: 20000 });
          assert.deepEqual(await accessibilityViolations(p), []);
          await p.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
          const widths = await p.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
          assert.ok(widths[0] <= widths[1], `scrollWidth ${widths[0]} at ${widths[1]}`);
          // No word of a table is broken, and no warning in the file view
          // reaches past the box it is shown in.
          const broken = await p.evaluate(() => {
            const out = [];
            for (const cell of document.querySelectorAll('th, td')) {
              const node = cell.firstChild;
              if (!node || node.nodeType !== Node.TEXT_NODE) continue;
              for (const m of node.data.matchAll(/\S+/g)) {
                const range = document.createRange();
                range.setStart(node, m.index);
                range.setEnd(node, m.index + m[0].length);
                if (range.getClientRects().length > 1) out.push(m[0]);
              }
            }
            const box = document.getElementById('source').getBoundingClientRect();
            for (const w of document.querySelectorAll('#source .warning')) {
              const r = w.getBoundingClientRect();
              if (r.left < box.left - 1 || r.right > box.right + 1) out.push(w.textContent.slice(0, 40));
            }
            return out;
          });
          assert.deepEqual(broken, []);
          if (file) assert.deepEqual(await accessibilityViolations(p), []);
        });
      }
    }
  } finally {
    await p.close();
  }
});

test('the drawing zooms and pans by buttons and keys, and fits again', async () => {
  await choose(manyLines.files[8]);
  await page.waitForSelector('#drawing svg .svg-pan-zoom_viewport', { timeout: 20000 });
  // The drawing's scale and shift, to a hundredth of a pixel.
  // svg-pan-zoom applies a change at the next frame.
  const transform = async () => {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return page.$eval('#drawing svg .svg-pan-zoom_viewport',
      (g) => (g.getAttribute('transform').match(/-?[\d.e-]+/g) || []).map((n) => Number(n).toFixed(2)).join(' '));
  };
  const fitted = await transform();
  await page.click('#zoom-in');
  const zoomed = await transform();
  assert.notEqual(zoomed, fitted);
  await page.focus('#drawing');
  await page.keyboard.press('ArrowLeft');
  assert.notEqual(await transform(), zoomed);
  await page.keyboard.press('0');
  assert.equal(await transform(), fitted);
  await page.click('#zoom-fit');
  assert.equal(await transform(), fitted);
});

test('a drawing still being laid out leaves the next file\'s drawing alone', async () => {
  await choose(manyLines.files[8]);
  const pending = await page.$('#drawing svg') === null;
  await choose(path.join(examples, 'three-nodes.in'));
  await page.waitForSelector('#drawing svg');
  await new Promise((resolve) => setTimeout(resolve, 11000));  // past the first layout's time limit
  assert.ok(pending, 'the first drawing was still being laid out');
  assert.ok(await page.$('#drawing svg'), 'the drawing is still there');
  assert.doesNotMatch(await text('#drawing'), /longer than/);
  assert.equal(await page.$$eval('#drawing svg g.node', (n) => n.length), 3);
});

test('the mend: the mended file downloads, and is explained at once', async (t) => {
  const handMended = Buffer.from('3 2\r\n1 2 1 4\r\n2 3 -3 5\r\n');
  const le = (text) => Buffer.from(text, 'utf16le');
  const be = (text) => le(text).swap16();
  const cases = [
    { name: 'lf-ends.in', bytes: Buffer.from('3 2\n1 2 1 4\n2 3 -3 5\n'), mended: 'lf-ends-crlf.in' },
    // The byte-order mark goes too: pexolin would read it as a bad token.
    { name: 'wide.in', bytes: Buffer.concat([Buffer.from([0xff, 0xfe]), le(handMended.toString())]), mended: 'wide-bytes.in' },
    { name: 'wide-be.in', bytes: Buffer.concat([Buffer.from([0xfe, 0xff]), be(handMended.toString())]), mended: 'wide-be-bytes.in' },
    // Without a mark, the zero bytes tell the byte order.
    { name: 'wide-le-lf.in', bytes: le('3 2\n1 2 1 4\n2 3 -3 5\n'), mended: 'wide-le-lf-bytes.in' },
    { name: 'wide-be-lf.in', bytes: be('3 2\n1 2 1 4\n2 3 -3 5\n'), mended: 'wide-be-lf-bytes.in' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      await choose(place(c.name, c.bytes));
      // The control says what it does; the download is then one click away.
      assert.match(await text('#mend-button'), /^Mend: /);
      await page.click('#mend-button');
      await explained(c.mended);
      assert.equal(await page.$eval('#download-mended', (a) => a.hidden), false);
      const got = Buffer.from(await page.$eval('#download-mended', async (a) => [...new Uint8Array(await (await fetch(a.href)).arrayBuffer())]));
      assert.equal(await page.$eval('#download-mended', (a) => a.download), c.mended);
      const run = await native.runPexolin(place(c.mended, got), scratch);
      if (run.status === 0) assert.equal(await text('#answer'), run.result.toString('latin1').replace(/\r\n$/, ''));
      else assert.equal(`${await text('#stop-line')}\r\n`, run.stdout.toString('latin1'));
      assert.deepEqual(got, handMended);
    });
  }
});

test('opened from disk, the page answers and draws', async () => {
  const p = await openPage(`file://${path.join(site, 'index.html')}`, 'file://');
  try {
    await choose(path.join(examples, 'three-nodes.in'), p);
    assert.equal(await p.$eval('#answer', (e) => e.textContent), '7');
    await p.waitForSelector('#drawing svg', { timeout: 20000 });
    assert.deepEqual(await p.evaluate(() => window.violations), []);
  } finally {
    await p.close();
  }
});

test('the page\'s policy holds: an inline script added later does not run, and the page broke none of it', async () => {
  assert.deepEqual(await page.evaluate(() => window.violations), []);
  await page.evaluate(() => {
    const s = document.createElement('script');
    s.textContent = 'window.ranInline = true;';
    document.body.append(s);
  });
  assert.equal(await page.evaluate(() => window.ranInline), undefined);
  assert.equal(await page.evaluate(() => window.violations.length), 1);
  problems.splice(0, problems.length, ...problems.filter((m) => !m.includes('Content Security Policy')));
});

test('no console error, no request but to the page\'s own origin', () => {
  assert.deepEqual(problems, []);
});

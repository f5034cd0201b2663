// The page: takes a file (chosen, dropped anywhere or pasted), has pexolin's
// engine and explain run on it in a worker, and shows the answer or the
// stop (the warning that explains a stop first, as explain's report names
// it), the faults and warnings in words, the file with its faults marked,
// the selected pairs, the charges and the drawing (laid out by Graphviz in a
// second worker, with a time limit, and explored with svg-pan-zoom).
'use strict';

const MAX_BYTES = 256 * 1024 * 1024;  // larger files: a message, not a tab out of memory
const FIRST_ROWS = 100;               // rows of a long list shown before "show all"
const FIRST_FAULTS = 50;
const PASTED = 'pasted.in';           // the name pasted text is explained under
const DRAW_TIME_LIMIT_MS = 10000;
// The warnings whose mend is mechanical, what the control that mends says,
// and what the mended file is called.
const MENDS = {
  'lf-line-ends': { label: 'Mend: CR LF line ends', suffix: '-crlf' },
  'utf-16': { label: 'Mend: single-byte text with CR LF line ends', suffix: '-bytes' },
};

const $ = (id) => document.getElementById(id);
let explainer = null;
let asked = 0;       // the id of the latest request; older replies are dropped
let current = null;  // what the latest request was about: { file, name }
let given = [];      // the files dropped or chosen together, to explain one by one
let urls = [];
let drawer = null;   // the drawing's worker, its timer and its pan-zoom
let drawTimer = null;
let panZoom = null;

function el(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) {
    if (k === 'class') e.className = v; else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}

// `spoken`: the explanation below says it all, so the line is only
// announced, not shown a second time.
function setStatus(text, isError = false, spoken = false) {
  $('status').textContent = text;
  $('status').classList.toggle('error', isError);
  $('status').classList.toggle('spoken', spoken);
}

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// A worker started from the source of one of the page's own functions, as a
// blob: it runs from file:// as well as from a server.
const workerUrls = new Map();
function startWorker(main) {
  if (!workerUrls.has(main)) {
    workerUrls.set(main, URL.createObjectURL(new Blob([`(${main.toString()})();`], { type: 'text/javascript' })));
  }
  return new Worker(workerUrls.get(main));
}

// Sends one file to explain; `what` is { name, file } or { name, bytes }.
function explain(what, mend = null) {
  if (what.file && what.file.size > MAX_BYTES) {
    asked += 1;  // no reply still on its way may show
    document.body.classList.remove('working');
    stopDrawing();
    $('result').hidden = true;
    setStatus(`${what.name} is ${(what.file.size / 1048576).toFixed(1)} MB; this page explains files up to ` +
      `${MAX_BYTES / 1048576} MB. On the command line: pexolin-explain --json ${what.name}`, true);
    return;
  }
  current = what;
  asked += 1;
  document.body.classList.add('working');
  delete document.body.dataset.shown;
  $('result').setAttribute('aria-busy', 'true');
  setStatus(`Explaining ${what.name}…`);
  const message = { id: asked, name: mend ? mendedName(what.name, mend) : what.name, mend };
  if (what.file) message.file = what.file; else message.bytes = what.bytes.slice().buffer;
  explainer.postMessage(message, message.bytes ? [message.bytes] : []);
}

function mendedName(name, kind) {
  const dot = name.lastIndexOf('.');
  const [base, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  return `${base}${MENDS[kind].suffix}${ext}`;
}

function received(event) {
  const r = event.data;
  if (r.ready !== undefined) {
    if (!r.ready) { setStatus(`pexolin could not load: ${r.error}`, true); return; }
    for (const id of ['choose', 'run-paste']) $(id).disabled = false;
    document.body.dataset.ready = 'true';
    setStatus('Ready: choose a file, drop one anywhere on this page, or paste its text.');
    return;
  }
  if (r.id !== asked) return;  // a file chosen since
  document.body.classList.remove('working');
  $('result').removeAttribute('aria-busy');
  if (r.error) {
    setStatus(`pexolin could not run on ${r.name}: ${r.error}`, true);
    return;
  }
  show(r);
}

// The warning that explains the stop, as explain's report names it.
function causeOf(report) {
  return report.stopCause === null ? null : report.warnings.find((w) => w.kind === report.stopCause);
}

// Lets the page's thread paint and take input between two parts of the work.
const breathe = () => new Promise((resolve) => setTimeout(resolve, 0));

// Shows the reply in parts, each a short task: the answer or stop first;
// a file chosen meanwhile stops the rest.
async function show(r) {
  const id = r.id;
  for (const u of urls) URL.revokeObjectURL(u);
  urls = [];
  const report = r.report = JSON.parse(new TextDecoder('utf-8').decode(r.json));
  const texts = r.lines.text.split('\n');
  r.lines = Array.from(r.lines.numbers, (n, k) => [n, texts[k], r.lines.skipped[k], r.lines.cut[k]]);
  const cause = causeOf(report);
  stopDrawing();
  $('result').hidden = false;
  $('file-name').textContent = r.name;
  showOutcome(r, report, cause);
  const said = report.stop === null ? `the answer is ${r.answer}.`
    : `${r.stopLine}${cause ? ` Cause: ${cause.message}` : ` ${report.stop.explanation}`}`;
  setStatus(`Explained ${r.name} (${plural(r.size, 'byte', 'bytes')}): ${said}`, false, true);
  document.body.dataset.shownAt = performance.now().toFixed(1);
  const parts = [
    () => { showMend(r, report); showFaults(report, cause); },
    () => showLinks(r),
    () => showSource(r, report, cause),
    () => showSolution(report),
    () => draw(new TextDecoder('utf-8').decode(r.dot), report, cause),
  ];
  for (const part of parts) {
    await breathe();
    if (id !== asked) return;
    part();
  }
  document.body.dataset.shown = String(id);
}

function showOutcome(r, report, cause) {
  const out = $('outcome');
  out.replaceChildren();
  if (report.stop === null) {
    out.append(el('p', { id: 'headline' }, 'Answer: ', el('span', { class: 'answer', id: 'answer' }, r.answer)));
    out.append(el('p', { class: 'note' }, `pexolin.out would hold "${r.answer}" and a CR LF; ` +
      `${plural(report.nodeCount, 'node', 'nodes')}, ${plural(report.edgeLines, 'edge line', 'edge lines')}, ` +
      `${plural(report.freePairs, 'free pair', 'free pairs')} added.`));
    return;
  }
  const s = report.stop;
  if (cause) {
    out.append(el('p', { id: 'headline', class: 'cause' }, el('strong', {}, 'Cause: '), cause.message));
  }
  out.append(el('pre', { class: 'stop', id: 'stop-line' }, r.stopLine));
  const words = el('div', { class: 'words' },
    el('p', { id: 'explanation' }, el('strong', {}, cause ? 'What pexolin then found: ' : 'Cause: '), s.explanation));
  if (s.line !== null) {
    const where = s.token === null ? `line ${s.line}, column ${s.column}, where no number was left`
      : `line ${s.line}, column ${s.column}`;
    words.append(el('p', { id: 'where' }, el('strong', {}, 'Where: '), el('a', { href: `#line-${s.line}` }, where)));
  }
  if (cause) {
    words.append(el('p', { id: 'mend' }, el('strong', {}, 'To mend: '), 'mend what the cause above says first.'));
  } else {
    if (s.causes) words.append(el('p', {}, el('strong', {}, 'Usual causes: '), s.causes));
    if (s.mend) words.append(el('p', { id: 'mend' }, el('strong', {}, 'To mend: '), s.mend));
  }
  out.append(words);
}

// A download of the file mended, where a warning's mend is mechanical; the
// page explains the mended file at once.
function showMend(r, report) {
  const box = $('mend-box'), button = $('mend-button'), link = $('download-mended');
  box.hidden = true;
  button.hidden = true;
  link.hidden = true;
  if (r.mended) {
    const url = URL.createObjectURL(new Blob([r.mended], { type: 'application/octet-stream' }));
    urls.push(url);
    link.href = url;
    link.download = r.name;
    link.textContent = `Download ${r.name}`;
    link.hidden = false;
    $('mend-note').textContent = 'the mended file, explained here; nothing was sent anywhere.';
    box.hidden = false;
    return;
  }
  const kind = report.warnings.map((w) => w.kind).find((k) => MENDS[k]);
  if (!kind || !current) return;
  const original = current;
  button.textContent = MENDS[kind].label;
  button.onclick = () => explain(original, kind);
  button.hidden = false;
  $('mend-note').textContent = 'makes the mended file here and explains it, with its download one click away; ' +
    'nothing is sent anywhere.';
  box.hidden = false;
}

function showLinks(r) {
  const json = new Blob([r.json, '\n'], { type: 'application/json' });
  const dot = new Blob([r.dot], { type: 'text/vnd.graphviz' });
  const base = r.name.replace(/\.[^./]*$/, '') || 'pexolin';
  const jsonUrl = URL.createObjectURL(json), dotUrl = URL.createObjectURL(dot);
  urls.push(jsonUrl, dotUrl);
  $('download-json').href = jsonUrl;
  $('download-json').download = `${base}.json`;
  $('download-dot').href = dotUrl;
  $('download-dot').download = `${base}.dot`;
  // Pasted text has no file: the command reads it from standard input.
  const quoted = /^[\w./~+-]+$/.test(r.name) ? r.name : `'${r.name.replace(/'/g, "'\\''")}'`;
  $('command').textContent = r.name === PASTED ? 'pexolin-explain --json - (the text on standard input)'
    : `pexolin-explain --json ${quoted}`;
}

// Shows the first `first` of `items` in `list` (made by `make`), and a
// button for the rest.
function showFirst(list, button, items, first, make, what) {
  list.replaceChildren(...items.slice(0, first).map(make));
  button.hidden = items.length <= first;
  button.textContent = `Show all ${items.length} ${what}`;
  button.onclick = () => {
    list.append(...items.slice(first).map(make));
    button.hidden = true;
  };
}

// Every fault and warning in words, each linked to its line; the warning
// that explains the stop is said above.
function showFaults(report, cause) {
  const items = [];
  for (const f of report.otherFaults) {
    items.push({ line: f.line, column: f.column, text: f.explanation, kind: 'fault' });
  }
  for (const w of report.warnings) {
    if (w !== cause) items.push({ line: w.line, column: w.column, text: w.message, kind: 'warning' });
  }
  const make = (i) => el('li', { class: i.kind },
    i.line === null ? '' : el('a', { href: `#line-${i.line}` }, `Line ${i.line}, column ${i.column}`),
    i.line === null ? '' : ': ', `${i.kind === 'fault' ? 'Fault' : 'Warning'}: ${i.text}`);
  let more = $('faults-more');
  if (!more) {
    more = el('button', { type: 'button', id: 'faults-more' });
    $('faults-box').append(el('p', {}, more));
  }
  showFirst($('faults'), more, items, FIRST_FAULTS, make, 'faults and warnings');
  if (report.moreOtherFaults > 0) {
    $('faults').append(el('li', {}, `and ${plural(report.moreOtherFaults, 'further fault', 'further faults')}.`));
  }
  $('faults-box').hidden = items.length === 0;
}

// The file's text: line numbers, the token at fault (or a "here" mark where
// no number was left), the other bad tokens, each warning beside its line.
function showSource(r, report, cause) {
  const marks = new Map();  // line -> [{column, length, kind, title}]
  const notes = new Map();  // line -> [warning message]
  const addMark = (line, m) => { if (!marks.has(line)) marks.set(line, []); marks.get(line).push(m); };
  const s = report.stop;
  if (s && s.line !== null) {
    const length = s.token === null ? 0 : Math.max(1, s.token.length);
    addMark(s.line, { column: s.column, length, kind: length ? 'fault' : 'here', title: s.explanation });
  }
  for (const f of report.otherFaults) {
    if (f.column === null) continue;
    const length = f.token === null ? 0 : Math.max(1, f.token.length);
    addMark(f.line, { column: f.column, length, kind: length ? 'other' : 'here', title: f.explanation });
  }
  // The cause is said at the top: its line is marked, not told again.
  for (const w of report.warnings) {
    if (w.line === null) continue;
    if (w === cause) continue;
    if (!notes.has(w.line)) notes.set(w.line, []);
    notes.get(w.line).push(w.message);
  }
  // A long line comes as a part of it: `skipped` bytes before, `cut` after.
  const row = ([i, text, skipped, cut]) => {
    const line = el('div', { class: 'line', id: `line-${i}`, 'data-line': String(i) }, el('span', { class: 'number' }, String(i)));
    const cell = el('span', { class: 'text' });
    if (skipped > 0) cell.append(el('span', { class: 'cut' }, `[${plural(skipped, 'byte', 'bytes')}] `));
    let at = 0;
    const lineMarks = (marks.get(i) || []).slice().sort((a, b) => a.column - b.column);
    for (const m of lineMarks) {
      const from = Math.min(m.column - 1 - skipped, text.length);
      if (from < at) continue;
      const marked = m.length === 0 ? 'here' : text.slice(from, from + m.length);
      cell.append(text.slice(at, from), el('mark', { class: m.kind, title: m.title }, marked));
      at = from + m.length;
    }
    cell.append(text.slice(at));
    if (cut > 0) cell.append(el('span', { class: 'cut' }, ` [${plural(cut, 'more byte', 'more bytes')}]`));
    line.append(cell);
    if (lineMarks.some((m) => m.kind !== 'other')) line.classList.add('at-fault');
    if (cause && i === cause.line) {
      line.classList.add('at-fault');
      line.append(el('span', { class: 'cause-mark' }, '⚠ the cause said at the top'));
    }
    if (!notes.has(i)) return line;
    // Beside the line, each in a row of its own that wraps in the box's
    // width: a phone's screen shows it whole.
    const rows = document.createDocumentFragment();
    rows.append(line);
    for (const n of notes.get(i)) rows.append(el('div', { class: 'warning', 'data-line': String(i) }, `⚠ ${n}`));
    return rows;
  };
  // The first rows, those with a mark or one of the first warnings, and a
  // gap mark between.
  const noted = new Set(report.warnings.slice(0, FIRST_FAULTS).map((w) => w.line));
  if (cause) noted.add(cause.line);
  const important = (i) => marks.has(i) || noted.has(i);
  const box = $('source');
  const build = (all) => {
    const rows = document.createDocumentFragment();
    let last = 0;
    for (const entry of r.lines) {
      const i = entry[0];
      if (!all && i > FIRST_ROWS && !important(i)) continue;
      if (i !== last + 1) rows.append(el('div', { class: 'line gap' }, el('span', { class: 'number' }, '⋮')));
      last = i;
      rows.append(row(entry));
    }
    // A "here" after the last line (no number left on an empty final line).
    for (const [line, ms] of marks) {
      if (line > r.lineCount) {
        rows.append(el('div', { class: 'line at-fault', id: `line-${line}`, 'data-line': String(line) },
          el('span', { class: 'number' }, String(line)),
          el('span', { class: 'text' }, ...ms.map((m) => el('mark', { class: 'here', title: m.title }, 'here')))));
      }
    }
    box.replaceChildren(rows);
  };
  build(false);
  const button = $('source-all');
  const hidden = r.lines.filter(([i]) => i > FIRST_ROWS && !important(i)).length;
  button.hidden = hidden === 0;
  button.textContent = `Show all ${r.lines.length} lines`;
  button.onclick = () => { build(true); button.hidden = true; };
  const sent = r.lines.length < r.lineCount ? `; the first ${r.lines.length} can be shown, and those around a fault` : '';
  $('source-note').textContent = `${plural(r.lineCount, 'line', 'lines')}, numbered as an editor counts them${sent}.`;
  const fault = box.querySelector('mark.fault, mark.here');
  if (fault) fault.scrollIntoView({ block: 'nearest' });
}

function showSolution(report) {
  const pair = (p) => el('li', {},
    `${p.from}–${p.to}, weight ${p.weight}` +
    [p.merged ? 'merged' : '', p.negative ? 'negative' : '', p.free ? 'free' : ''].filter(Boolean).map((w) => `, ${w}`).join(''));
  let more = $('selected-more');
  if (!more) {
    more = el('button', { type: 'button', id: 'selected-more' });
    $('selected').after(el('p', {}, more));
  }
  showFirst($('selected'), more, report.selected, FIRST_ROWS, pair, 'selected pairs');
  const charge = (c) => {
    const row = el('tr', { class: c.selected ? 'selected' : '' });
    for (const v of [c.line, c.from, c.to, c.selectedCost, c.unselectedCost, c.selected ? 'yes' : 'no', c.charge]) {
      row.append(el('td', {}, String(v)));
    }
    return row;
  };
  showFirst($('charges').tBodies[0], $('charges-all'), report.charges, FIRST_ROWS, charge, 'charges');
  $('tables').hidden = report.stop !== null;  // a stop selects nothing
}

function stopDrawing() {
  if (drawTimer !== null) clearTimeout(drawTimer);
  drawTimer = null;
  if (drawer) drawer.terminate();
  drawer = null;
  if (panZoom) panZoom.destroy();
  panZoom = null;
  $('drawing-controls').hidden = true;
}

// Lays the DOT out in a worker; a layout that takes too long is stopped.
// Only the latest drawing's worker and timer may touch the page.
function draw(dot, report, cause) {
  const box = $('drawing');
  stopDrawing();
  $('drawing-caption').textContent = cause
    ? 'pexolin stopped for the cause said at the top; the drawing shows the file as pexolin read it.'
    : report.stop ? 'pexolin stopped; the drawing shows what it had read.'
      : 'The network as pexolin read it: merges bold, free pairs gray, negative pairs blue, pairs not selected dashed.';
  box.replaceChildren(el('p', { class: 'note' }, 'Drawing…'));
  let worker;
  try {
    worker = startWorker(pexolinDrawWorker);
  } catch (e) {
    box.replaceChildren(el('p', { class: 'note error' }, `This browser starts no worker for the drawing (${e.message}); the DOT can be downloaded above.`));
    return;
  }
  drawer = worker;
  drawTimer = setTimeout(() => {
    if (drawer !== worker) return;
    stopDrawing();
    box.replaceChildren(el('p', { class: 'note error' },
      `The layout took longer than ${DRAW_TIME_LIMIT_MS / 1000} s and was stopped; the DOT can be downloaded above.`));
  }, DRAW_TIME_LIMIT_MS);
  worker.onmessage = (event) => {
    if (drawer !== worker) return;
    clearTimeout(drawTimer);
    drawTimer = null;
    worker.terminate();
    drawer = null;
    const { svg, error } = event.data;
    if (error) {
      box.replaceChildren(el('p', { class: 'note error' }, `Graphviz: ${error}`));
      return;
    }
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    const root = doc.documentElement;
    if (root.nodeName !== 'svg') {
      box.replaceChildren(el('p', { class: 'note error' }, 'Graphviz gave no drawing.'));
      return;
    }
    for (const bad of root.querySelectorAll('script, foreignObject')) bad.remove();
    for (const a of ['width', 'height']) root.removeAttribute(a);
    const shown = document.importNode(root, true);
    shown.setAttribute('role', 'img');
    shown.setAttribute('aria-label', $('drawing-caption').textContent);
    // svg-pan-zoom would set this as a style attribute, which the policy
    // refuses; set through the DOM, it is allowed and seen as done.
    shown.style.overflow = 'hidden';
    box.replaceChildren(shown);
    // svg-pan-zoom needs a drawing with a size: not one hidden meanwhile.
    if (box.clientWidth === 0) return;
    panZoom = svgPanZoom(shown, { controlIconsEnabled: false, fit: true, center: true, minZoom: 0.5, maxZoom: 50, zoomScaleSensitivity: 0.3 });
    $('drawing-controls').hidden = false;
  };
  worker.onerror = (event) => {
    if (drawer !== worker) return;
    event.preventDefault();
    stopDrawing();
    box.replaceChildren(el('p', { class: 'note error' }, `The drawing failed: ${event.message || 'no worker'}`));
  };
  worker.postMessage({ dot });
}

function fit() {
  if (!panZoom) return;
  panZoom.resize();
  panZoom.fit();
  panZoom.center();
}

// The drawing by keyboard: arrows move it, + and - zoom, 0 fits it.
function drawingKey(e) {
  if (!panZoom) return;
  const step = 40;
  const moves = { ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] };
  if (moves[e.key]) panZoom.panBy({ x: moves[e.key][0], y: moves[e.key][1] });
  else if (e.key === '+' || e.key === '=') panZoom.zoomIn();
  else if (e.key === '-') panZoom.zoomOut();
  else if (e.key === '0') fit();
  else return;
  e.preventDefault();
}

function fromPaste() {
  const text = $('paste').value.replace(/\r\n|\r|\n/g, '\r\n');
  showGiven([]);
  explain({ name: PASTED, bytes: new TextEncoder().encode(text) });
}

// Several files given at once: the first is explained, and each of them has
// a button in a list that explains it.
function fromFiles(files) {
  const list = [...files];
  if (list.length === 0) return;
  showGiven(list);
  explainGiven(0);
}

function explainGiven(k) {
  const file = given[k];
  for (const [i, b] of $('given').querySelectorAll('button').entries()) {
    if (i === k) b.setAttribute('aria-current', 'true'); else b.removeAttribute('aria-current');
  }
  explain({ name: file.name, file });
}

function showGiven(files) {
  given = files;
  const items = files.map((f, k) => {
    const b = el('button', { type: 'button' }, f.name);
    b.onclick = () => explainGiven(k);
    return el('li', {}, b);
  });
  $('given').replaceChildren(...items);
  $('given-box').hidden = files.length < 2;
  $('given-note').textContent = `${files.length} files given: each one is explained when its button is pressed, the first now.`;
}

function wire() {
  // Drops anywhere on the page; a file dropped outside a drop target would
  // otherwise be opened by the browser in place of the page.
  let over = 0;
  const dragging = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
  document.addEventListener('dragenter', (e) => { if (dragging(e)) { over++; document.body.classList.add('dropping'); } });
  document.addEventListener('dragleave', () => { if (--over <= 0) { over = 0; document.body.classList.remove('dropping'); } });
  document.addEventListener('dragover', (e) => { if (dragging(e)) e.preventDefault(); });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    over = 0;
    document.body.classList.remove('dropping');
    if (explainer) fromFiles(e.dataTransfer.files);
  });
  $('choose').addEventListener('click', () => $('chooser').click());
  $('chooser').addEventListener('change', (e) => {
    if (e.target.files.length > 0) {
      document.body.dataset.chosenAt = performance.now().toFixed(1);
      fromFiles(e.target.files);
    }
    e.target.value = '';
  });
  $('run-paste').addEventListener('click', fromPaste);
  $('zoom-in').addEventListener('click', () => panZoom && panZoom.zoomIn());
  $('zoom-out').addEventListener('click', () => panZoom && panZoom.zoomOut());
  $('zoom-fit').addEventListener('click', fit);
  $('drawing').addEventListener('keydown', drawingKey);
  window.addEventListener('resize', () => { if (panZoom && $('drawing').clientWidth > 0) panZoom.resize(); });
}

wire();
try {
  explainer = startWorker(pexolinExplainWorker);
  explainer.onmessage = received;
  explainer.onerror = (e) => { e.preventDefault(); setStatus(`pexolin could not run: ${e.message}`, true); };
} catch (e) {
  setStatus(`This browser starts no worker, which pexolin needs here: ${e.message}`, true);
}

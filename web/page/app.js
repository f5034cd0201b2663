// The page: takes a file's bytes (dropped, chosen or pasted), runs pexolin's
// engine and explain on them in WebAssembly, and shows the answer or the
// stop, the file with its faults marked, the selected pairs, the charges and
// the drawing (laid out by Graphviz in a worker, with a time limit).
'use strict';

const MAX_BYTES = 4 * 1024 * 1024;  // larger files: a message, not a frozen tab
const MAX_SHOWN_LINES = 20000;      // the file's text shown up to here (and around the fault)
const DRAW_TIME_LIMIT_MS = 10000;

const $ = (id) => document.getElementById(id);
let pexolin = null;
let urls = [];
let drawer = null;

function el(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) {
    if (k === 'class') e.className = v; else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}

function setStatus(text, isError = false) {
  $('status').textContent = text;
  $('status').classList.toggle('error', isError);
}

// Bytes as one character each, control bytes as their visible symbols, so
// that a column (counted in bytes) is a character.
function showBytes(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return s.replace(/[\x00-\x08\x0a-\x1f\x7f]/g,
    (c) => (c === '\x7f' ? '\u2421' : String.fromCharCode(0x2400 + c.charCodeAt(0))));
}

// The lines as an editor counts them: ended by LF, CR LF or a lone CR.
function splitLines(bytes) {
  const lines = [];
  let start = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === 10 || bytes[i] === 13) {
      lines.push(bytes.subarray(start, i));
      if (bytes[i] === 13 && bytes[i + 1] === 10) i++;
      start = i + 1;
    }
  }
  lines.push(bytes.subarray(start));
  return lines;
}

function explainBytes(bytes, name) {
  if (bytes.length > MAX_BYTES) {
    $('result').hidden = true;
    setStatus(`${name} is ${(bytes.length / 1048576).toFixed(1)} MB; this page explains files up to ` +
      `${MAX_BYTES / 1048576} MB. On the command line: pexolin-explain --json ${name}`, true);
    return;
  }
  setStatus(`Explaining ${name}…`);
  let r;
  try {
    r = pexolin.explainBytes(bytes, name);
  } catch (e) {
    setStatus(`pexolin could not run on ${name}: ${e && e.message ? e.message : e}`, true);
    return;
  }
  const json = new TextDecoder('utf-8').decode(r.json);
  const report = JSON.parse(json);
  show(bytes, name, r, report);
  setStatus(`Explained ${name} (${bytes.length} bytes).`);
}

function show(bytes, name, r, report) {
  for (const u of urls) URL.revokeObjectURL(u);
  urls = [];
  $('result').hidden = false;
  $('file-name').textContent = name;
  showOutcome(r, report);
  showLinks(name, r);
  showSource(bytes, report);
  showSolution(report);
  draw(new TextDecoder('utf-8').decode(r.dot));
}

function showOutcome(r, report) {
  const out = $('outcome');
  out.replaceChildren();
  if (report.stop === null) {
    out.append(el('p', {}, 'Answer: ', el('span', { class: 'answer', id: 'answer' }, r.answer)));
    out.append(el('p', { class: 'note' }, `pexolin.out would hold "${r.answer}" and a CR LF; ` +
      `${report.nodeCount} nodes, ${report.edgeLines} edge lines, ${report.freePairs} free pairs added.`));
    return;
  }
  const s = report.stop;
  out.append(el('pre', { class: 'stop', id: 'stop-line' }, r.stopLine));
  const where = s.column === null ? `line ${s.line}` : `line ${s.line}, column ${s.column}`;
  out.append(el('div', { class: 'words' },
    el('p', { id: 'cause' }, el('strong', {}, 'Cause: '), s.explanation),
    el('p', { id: 'where' }, el('strong', {}, 'Where: '), where),
    s.causes ? el('p', {}, el('strong', {}, 'Usual causes: '), s.causes) : '',
    s.mend ? el('p', { id: 'mend' }, el('strong', {}, 'To mend: '), s.mend) : ''));
}

function showLinks(name, r) {
  const json = new Blob([r.json, '\n'], { type: 'application/json' });
  const dot = new Blob([r.dot], { type: 'text/vnd.graphviz' });
  const base = name.replace(/\.[^./]*$/, '') || 'pexolin';
  const jsonUrl = URL.createObjectURL(json), dotUrl = URL.createObjectURL(dot);
  urls.push(jsonUrl, dotUrl);
  $('download-json').href = jsonUrl;
  $('download-json').download = `${base}.json`;
  $('download-dot').href = dotUrl;
  $('download-dot').download = `${base}.dot`;
  const quoted = /^[\w./~+-]+$/.test(name) ? name : `'${name.replace(/'/g, "'\\''")}'`;
  $('command').textContent = `pexolin-explain --json ${quoted}`;
}

// The file's text: line numbers, the token at fault (or a "here" mark where
// no number was left), the other bad tokens, each warning beside its line.
function showSource(bytes, report) {
  const lines = splitLines(bytes);
  const marks = new Map();  // line -> [{column, length, kind, title}]
  const notes = new Map();  // line -> [warning message]
  const addMark = (line, m) => { if (!marks.has(line)) marks.set(line, []); marks.get(line).push(m); };
  const s = report.stop;
  if (s && s.column === null) {
    addMark(s.line, { column: null, kind: 'line', title: s.explanation });
  } else if (s && s.token === null) {
    // No number was left: a "here" where the reading found none.
    addMark(s.line, { column: s.column, length: 0, kind: 'here', title: s.explanation });
  } else if (s) {
    addMark(s.line, { column: s.column, length: Math.max(1, s.token.length), kind: 'fault', title: s.explanation });
  }
  for (const f of report.otherFaults) {
    if (f.column === null) continue;
    const length = f.token === null ? 0 : Math.max(1, f.token.length);
    addMark(f.line, { column: f.column, length, kind: length ? 'other' : 'here', title: f.explanation });
  }
  for (const w of report.warnings) {
    if (w.line === null) continue;
    if (!notes.has(w.line)) notes.set(w.line, []);
    notes.get(w.line).push(w.message);
  }
  const shown = new Set();
  for (let i = 1; i <= Math.min(lines.length, MAX_SHOWN_LINES); i++) shown.add(i);
  for (const line of marks.keys()) {
    for (let i = Math.max(1, line - 20); i <= Math.min(lines.length, line + 20); i++) shown.add(i);
  }
  const box = $('source');
  const rows = document.createDocumentFragment();
  let last = 0;
  for (const i of [...shown].sort((a, b) => a - b)) {
    if (i !== last + 1) rows.append(el('div', { class: 'line gap' }, el('span', { class: 'number' }, '⋮')));
    last = i;
    const text = showBytes(lines[i - 1]);
    const row = el('div', { class: 'line', 'data-line': String(i) }, el('span', { class: 'number' }, String(i)));
    const cell = el('span', { class: 'text' });
    let at = 0;
    const lineMarks = (marks.get(i) || []).slice().sort((a, b) => (a.column ?? 1e9) - (b.column ?? 1e9));
    for (const m of lineMarks) {
      if (m.column === null) continue;
      const from = Math.min(m.column - 1, text.length);
      if (from < at) continue;
      const marked = m.length === 0 ? 'here' : text.slice(from, from + m.length);
      cell.append(text.slice(at, from), el('mark', { class: m.kind, title: m.title }, marked));
      at = from + m.length;
    }
    cell.append(text.slice(at));
    row.append(cell);
    if (lineMarks.some((m) => m.kind !== 'other')) row.classList.add('at-fault');
    for (const n of notes.get(i) || []) row.append(el('span', { class: 'warning' }, `⚠ ${n}`));
    rows.append(row);
  }
  // A "here" after the last line (no number left on an empty final line).
  for (const [line, ms] of marks) {
    if (line > lines.length) {
      rows.append(el('div', { class: 'line at-fault', 'data-line': String(line) },
        el('span', { class: 'number' }, String(line)),
        el('span', { class: 'text' }, ...ms.map((m) => el('mark', { class: 'here', title: m.title }, 'here')))));
    }
  }
  box.replaceChildren(rows);
  $('source-note').textContent = lines.length > MAX_SHOWN_LINES
    ? `${lines.length} lines; the first ${MAX_SHOWN_LINES} are shown, and those around a fault.`
    : `${lines.length} line${lines.length === 1 ? '' : 's'}, numbered as an editor counts them.`;
  const fault = box.querySelector('mark.fault, mark.here');
  if (fault) fault.scrollIntoView({ block: 'center' });
}

function showSolution(report) {
  const list = $('selected');
  list.replaceChildren(...report.selected.map((p) => el('li', {},
    `${p.from}–${p.to}, weight ${p.weight}` +
    [p.merged ? 'merged' : '', p.negative ? 'negative' : '', p.free ? 'free' : ''].filter(Boolean).map((w) => `, ${w}`).join(''))));
  const body = $('charges').tBodies[0];
  body.replaceChildren(...report.charges.map((c) => {
    const row = el('tr', { class: c.selected ? 'selected' : '' });
    for (const v of [c.line, c.from, c.to, c.selectedCost, c.unselectedCost, c.selected ? 'yes' : 'no', c.charge]) {
      row.append(el('td', {}, String(v)));
    }
    return row;
  }));
  $('tables').hidden = report.stop !== null;  // a stop selects nothing
}

// Lays the DOT out in a worker; a layout that takes too long is stopped.
function draw(dot) {
  const box = $('drawing');
  if (drawer) drawer.terminate();
  box.replaceChildren(el('p', { class: 'note' }, 'Drawing…'));
  let worker;
  try {
    worker = new Worker('draw-worker.js');
  } catch (e) {
    box.replaceChildren(el('p', { class: 'note' }, 'The drawing needs the page served over http ' +
      '(a browser keeps workers from a page opened from disk); the DOT can be downloaded above.'));
    return;
  }
  drawer = worker;
  const timer = setTimeout(() => {
    worker.terminate();
    if (drawer === worker) drawer = null;
    box.replaceChildren(el('p', { class: 'note error' },
      `The layout took longer than ${DRAW_TIME_LIMIT_MS / 1000} s and was stopped; the DOT can be downloaded above.`));
  }, DRAW_TIME_LIMIT_MS);
  worker.onmessage = (event) => {
    clearTimeout(timer);
    worker.terminate();
    if (drawer === worker) drawer = null;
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
    box.replaceChildren(document.importNode(root, true));
  };
  worker.onerror = (event) => {
    clearTimeout(timer);
    event.preventDefault();
    box.replaceChildren(el('p', { class: 'note error' }, `The drawing failed: ${event.message || 'no worker'}`));
  };
  worker.postMessage({ dot });
}

async function fromFile(file) {
  if (file.size > MAX_BYTES) {
    explainBytes({ length: file.size }, file.name);
    return;
  }
  explainBytes(new Uint8Array(await file.arrayBuffer()), file.name);
}

function fromPaste() {
  const text = $('paste').value.replace(/\r\n|\r|\n/g, '\r\n');
  explainBytes(new TextEncoder().encode(text), 'pasted.in');
}

function wire() {
  const drop = $('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    if (e.dataTransfer.files.length > 0) fromFile(e.dataTransfer.files[0]);
  });
  $('chooser').addEventListener('change', (e) => {
    if (e.target.files.length > 0) fromFile(e.target.files[0]);
    e.target.value = '';
  });
  $('run-paste').addEventListener('click', fromPaste);
}

createPexolin().then((m) => {
  pexolin = m;
  wire();
  document.body.dataset.ready = 'true';
  document.body.dataset.readyMs = performance.now().toFixed(1);  // since navigation began
  setStatus('Ready: drop a file, choose one, or paste its text.');
}, (e) => setStatus(`pexolin could not load: ${e}`, true));

// Explains one file at a time off the page's thread, with the module (just
// before this in the same function): reads the file, mends it first where
// asked (the module's mend), runs explain, and sends back the reports with
// the lines to show.
// Messages in: { id, name, file (a Blob) or bytes (an ArrayBuffer), mend
// (a warning kind, or null) }; out: { ready } once, then { id, ... } per file
// (the text of the lines sent joined by LF, which no shown text holds).
const kLinesToSend = 20000;  // the file's text sent up to here, and around each fault
const kAround = 20;
const kLineBytes = 4096;     // of a longer line, this much is sent, around its first mark
const decoder = new TextDecoder('utf-8');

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

// Where each line starts, as an editor counts lines: ended by LF, CR LF or a
// lone CR; a line end at the very end starts no further line. The last
// entry is the end of the bytes.
function lineStarts(bytes) {
  const starts = [0];
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (b === 10 || b === 13) {
      if (b === 13 && bytes[i + 1] === 10) i++;
      if (i + 1 < bytes.length) starts.push(i + 1);
    }
  }
  if (bytes.length === 0) starts.pop();
  starts.push(bytes.length);
  return starts;
}

// The end of line i's text (1-based), before its line end.
function textEnd(bytes, starts, i) {
  let end = starts[i];
  if (end > starts[i - 1] && bytes[end - 1] === 10) end--;
  if (end > starts[i - 1] && bytes[end - 1] === 13) end--;
  return end;
}

// The lines to show: the first ones, those around a fault, and the lines of
// the warnings; each as [number, text, the column before its text, the
// bytes cut after it].
function linesToSend(bytes, starts, report) {
  const count = starts.length - 1;
  const wanted = new Set();
  for (let i = 1; i <= Math.min(count, kLinesToSend); i++) wanted.add(i);
  const near = [];
  if (report.stop && report.stop.line !== null) near.push(report.stop.line);
  for (const f of report.otherFaults) if (f.line !== null) near.push(f.line);
  for (const line of near) {
    for (let i = Math.max(1, line - kAround); i <= Math.min(count, line + kAround); i++) wanted.add(i);
  }
  for (const w of report.warnings) if (w.line !== null && w.line <= count) wanted.add(w.line);
  // The first column marked on each line, where the line is long.
  const firstMark = new Map();
  const marked = [report.stop, ...report.otherFaults, ...report.warnings];
  for (const m of marked) {
    if (m && m.line !== null && !(firstMark.get(m.line) <= m.column)) firstMark.set(m.line, m.column);
  }
  return [...wanted].sort((a, b) => a - b).map((i) => {
    const from = starts[i - 1], end = textEnd(bytes, starts, i);
    if (end - from <= kLineBytes) return [i, showBytes(bytes.subarray(from, end)), 0, 0];
    const skip = Math.max(0, Math.min((firstMark.get(i) || 1) - 1 - kLineBytes / 4, end - from - kLineBytes));
    return [i, showBytes(bytes.subarray(from + skip, from + skip + kLineBytes)), skip, end - from - skip - kLineBytes];
  });
}

const ready = createPexolin().then((m) => { postMessage({ ready: true }); return m; },
  (e) => { postMessage({ ready: false, error: String(e) }); throw e; });

onmessage = async (event) => {
  const { id, name, mend } = event.data;
  try {
    let bytes = event.data.bytes ? new Uint8Array(event.data.bytes)
      : new Uint8Array(await event.data.file.arrayBuffer());
    const m = await ready;
    if (mend) {
      // The module's mend; none where it cannot tell how (UTF-16 whose byte
      // order the bytes do not show).
      const mended = m.mendBytes(bytes, mend);
      if (mended === null) throw new Error(`the file cannot be mended for ${mend}`);
      bytes = mended;
    }
    const r = m.explainBytes(bytes, name);
    const report = JSON.parse(decoder.decode(r.json));
    const starts = lineStarts(bytes);
    // Flat arrays and one string: the page's thread takes them in at once,
    // where thousands of small objects would hold it up.
    const sent = linesToSend(bytes, starts, report);
    const lines = {
      numbers: Int32Array.from(sent, (l) => l[0]), text: sent.map((l) => l[1]).join('\n'),
      skipped: Float64Array.from(sent, (l) => l[2]), cut: Float64Array.from(sent, (l) => l[3]),
    };
    const reply = {
      id, name, size: bytes.length, answer: r.answer, stopLine: r.stopLine,
      json: r.json, dot: r.dot, lineCount: starts.length - 1, lines, mended: mend ? bytes : null,
    };
    const transfer = [r.json.buffer, r.dot.buffer, lines.numbers.buffer, lines.skipped.buffer, lines.cut.buffer];
    if (mend) transfer.push(bytes.buffer);
    postMessage(reply, transfer);
  } catch (e) {
    postMessage({ id, name, error: String(e && e.message ? e.message : e) });
  }
};

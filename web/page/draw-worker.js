// Lays out one DOT drawing with Graphviz (viz.js, just before this in the
// same function) and posts back its SVG.
const ready = Viz.instance();
onmessage = async (event) => {
  try {
    const viz = await ready;
    const result = viz.render(event.data.dot, { format: 'svg' });
    if (result.status === 'success') postMessage({ svg: result.output });
    else postMessage({ error: result.errors.map((e) => e.message).join('; ') || 'no drawing' });
  } catch (e) {
    postMessage({ error: String(e && e.message ? e.message : e) });
  }
};

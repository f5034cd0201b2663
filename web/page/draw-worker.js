// Lays out one DOT drawing with Graphviz (viz.js) and posts back its SVG.
'use strict';
importScripts('viz-global.js');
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

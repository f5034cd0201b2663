// The built module, loaded once.
'use strict';
const path = require('node:path');

const site = process.env.PEXOLIN_WEB_SITE || path.resolve(__dirname, '..', 'site');
let loading = null;
function loadModule() {
  if (!loading) loading = require(path.join(site, 'pexolin.js'))();
  return loading;
}
module.exports = { site, loadModule };

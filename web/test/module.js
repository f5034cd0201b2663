// The built module (the web preset's build-web/site), loaded once.
'use strict';
const path = require('node:path');

const site = process.env.PEXOLIN_WEB_SITE || path.resolve(__dirname, '..', '..', 'build-web', 'site');
let loading = null;
function loadModule() {
  if (!loading) loading = require(path.join(site, 'pexolin.js'))();
  return loading;
}
module.exports = { site, loadModule };

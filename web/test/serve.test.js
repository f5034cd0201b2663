// web/serve.js under bad requests: a NUL, tries to leave the folder, a broken
// escape; each gets a 400 or 404 and the server keeps serving the page.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

let server, port, dir;

test.before(async () => {
  // A folder to serve, with a secret beside it that must never come out.
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pexolin-serve-'));
  fs.mkdirSync(path.join(dir, 'site'));
  fs.writeFileSync(path.join(dir, 'site', 'index.html'), '<p>the page</p>');
  fs.writeFileSync(path.join(dir, 'secret'), 'not to be served');
  server = spawn(process.execPath, [path.join(__dirname, '..', 'serve.js'), path.join(dir, 'site'), '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const origin = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(d.toString().trim())));
  port = Number(new URL(origin).port);
});

test.after(() => {
  if (server) server.kill();
  fs.rmSync(dir, { recursive: true, force: true });
});

// The status and body for a request line sent as it is, byte for byte.
function raw(target) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
    });
    let got = '';
    socket.on('data', (d) => { got += d.toString('latin1'); });
    socket.on('end', () => resolve({ status: Number(got.split(' ')[1]), body: got }));
    socket.on('error', reject);
  });
}

function get(target) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: target }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    }).on('error', reject);
  });
}

test('bad paths get 400 or 404, and the page is still served after each', async () => {
  const tries = ['/%00', '/index.html%00', '/%2e%2e/secret', '/..%2fsecret', '/../secret',
    '/..%5csecret', '/%E0%A4%A', '//etc/passwd', `/${'%2e%2e/'.repeat(8)}etc/passwd`];
  for (const target of tries) {
    const r = await raw(target);
    assert.ok(r.status === 400 || r.status === 404, `${target}: ${r.status}`);
    assert.ok(!r.body.includes('not to be served'), target);
    assert.equal((await get('/')).body, '<p>the page</p>', `after ${target}`);
  }
});

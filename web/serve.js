// Serves the built site on 127.0.0.1 only:
//   node web/serve.js [DIR] [PORT]     (default build-web/site, port 8017; 0: any free port)
// Prints the address once it listens. Only GET and HEAD of files inside DIR.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'site'));
const port = Number(process.argv[3] ?? 8017);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.json': 'application/json', '.svg': 'image/svg+xml',
};

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405).end(); return; }
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  } catch { res.writeHead(400).end(); return; }
  // No file name holds a NUL; fs would throw on it.
  if (name.includes('\0')) { res.writeHead(400).end(); return; }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  const notFound = () => res.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
  if (!file.startsWith(root + path.sep)) { notFound(); return; }
  fs.readFile(file, (error, data) => {
    if (error) { notFound(); return; }
    res.writeHead(200, {
      'content-type': types[path.extname(file)] || 'application/octet-stream',
      'cache-control': 'no-cache',
    });
    res.end(req.method === 'HEAD' ? undefined : data);
  });
});
// A request too malformed to parse gets a 400; the server goes on.
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});

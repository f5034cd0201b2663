"""A small LSP client over pipes for the tests: frames messages, reads the
server's in a thread of its own, and checks that every byte the server writes
to standard output belongs to a framed JSON message."""

import json
import queue
import subprocess
import threading


class Client:
    def __init__(self, binary, cwd=None):
        self.proc = subprocess.Popen(
            [binary, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, cwd=cwd)
        self.messages = queue.Queue()
        self.garbage = []  # what came on standard output that was no message
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            header = b""
            while not header.endswith(b"\r\n\r\n"):
                byte = out.read(1)
                if not byte:
                    if header:
                        self.garbage.append(header)
                    self.messages.put(None)
                    return
                header += byte
            length = None
            for line in header.split(b"\r\n"):
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            if length is None:
                self.garbage.append(header)
                continue
            body = out.read(length)
            try:
                self.messages.put(json.loads(body))
            except ValueError:
                self.garbage.append(body)

    def write_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params or {}})

    def request(self, method, params=None):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method,
                   "params": params or {}})
        return self.next_id

    def receive(self, timeout=60):
        return self.messages.get(timeout=timeout)

    def wait_for(self, predicate, timeout=60):
        """The first message that fulfils `predicate`; the others are skipped."""
        while True:
            message = self.receive(timeout)
            if message is None:
                raise AssertionError("the server ended its output")
            if predicate(message):
                return message

    def call(self, method, params=None):
        request_id = self.request(method, params)
        return self.wait_for(lambda m: m.get("id") == request_id and "method" not in m)

    def initialize(self, encodings=None):
        capabilities = {}
        if encodings is not None:
            capabilities["general"] = {"positionEncodings": encodings}
        result = self.call("initialize", {"processId": None, "rootUri": None,
                                          "capabilities": capabilities})["result"]
        self.notify("initialized")
        return result

    def diagnostics(self, uri, version=None):
        """The next diagnostics published for `uri` (at `version`, if given)."""
        return self.wait_for(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == uri
            and (version is None or m["params"].get("version") == version))["params"]

    def open(self, uri, text, version=1):
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "pexolin", "version": version, "text": text}})

    def change(self, uri, text, version):
        self.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version},
            "contentChanges": [{"text": text}]})

    def finish(self, timeout=60):
        """Closes the input; returns the exit status."""
        if not self.proc.stdin.closed:
            self.proc.stdin.close()
        return self.proc.wait(timeout)

"""pexolin-explain --lsp driven over pipes as an editor drives it.

usage: lsp_protocol_test.py PEXOLIN_EXPLAIN PEXOLIN"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

EXPLAIN = PEXOLIN = None
CLEAN = "3 2\r\n1 2 9 5\r\n2 3 2 5\r\n"


def answer_of(text):
    """pexolin's own answer for the input `text`, from its result file."""
    with tempfile.TemporaryDirectory() as d:
        pathlib.Path(d, "8-pexo~1.in").write_bytes(text.encode())
        subprocess.run([PEXOLIN], cwd=d, check=True, stdout=subprocess.DEVNULL)
        return pathlib.Path(d, "pexolin.out").read_bytes().decode().strip()


def utf16_units(s):
    return len(s.encode("utf-16-le")) // 2


def apply_edits(text, edits, encoding="utf-16"):
    """`text` with LSP text edits applied (each within one line)."""
    lines = text.split("\n")

    def offset(pos):
        line = lines[pos["line"]]
        units = 0
        for i, ch in enumerate(line):
            if units >= pos["character"]:
                return sum(len(x) + 1 for x in lines[:pos["line"]]) + i
            units += utf16_units(ch) if encoding == "utf-16" else len(ch.encode())
        return sum(len(x) + 1 for x in lines[:pos["line"]]) + len(line)

    for e in sorted(edits, key=lambda e: (e["range"]["start"]["line"],
                                          e["range"]["start"]["character"]), reverse=True):
        a, b = offset(e["range"]["start"]), offset(e["range"]["end"])
        text = text[:a] + e["newText"] + text[b:]
    return text


class Session(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.client = Client(EXPLAIN, cwd=self.dir.name)

    def tearDown(self):
        # Every session ends as at the end of the input, and cleanly.
        if self.client.proc.poll() is None:
            self.client.finish()
        self.client.proc.wait()
        if not self.client.proc.stdin.closed:
            self.client.proc.stdin.close()
        errors = self.client.proc.stderr.read().decode(errors="replace")
        self.client.proc.stdout.close()
        self.client.proc.stderr.close()
        self.assertNotRegex(errors, "Sanitizer|runtime error:")
        self.assertEqual(self.client.garbage, [], "standard output held more than messages")
        self.dir.cleanup()

    def uri(self, name="a.in"):
        return pathlib.Path(self.dir.name, name).as_uri()


class Lifecycle(Session):
    def test_position_encoding_is_utf16_unless_utf8_is_offered(self):
        for offered, chosen in [(None, "utf-16"), (["utf-16"], "utf-16"),
                                (["utf-16", "utf-8"], "utf-8"), (["utf-32"], "utf-16")]:
            with self.subTest(offered=offered):
                client = Client(EXPLAIN)
                caps = client.initialize(offered)["capabilities"]
                self.assertEqual(caps["positionEncoding"], chosen)
                self.assertEqual(caps["textDocumentSync"]["change"], 1)
                self.assertTrue(caps["hoverProvider"])
                self.assertEqual(client.finish(), 0)
                client.proc.stdout.close()
                client.proc.stderr.close()

    def test_exit_status_tells_whether_shutdown_came_first(self):
        self.client.initialize()
        self.assertIsNone(self.client.call("shutdown")["result"])
        # After shutdown, a request is refused, and exit ends the server with 0.
        reply = self.client.call("textDocument/hover", {})
        self.assertEqual(reply["error"]["code"], -32600)
        self.client.notify("exit")
        self.assertEqual(self.client.proc.wait(60), 0)

    def test_exit_without_shutdown_ends_with_1(self):
        self.client.initialize()
        self.client.open(self.uri(), CLEAN)
        self.client.notify("exit")
        self.assertEqual(self.client.proc.wait(60), 1)

    def test_end_of_input_ends_the_server(self):
        self.client.initialize()
        self.client.open(self.uri(), CLEAN)
        self.assertEqual(self.client.finish(), 0)

    def test_lsp_takes_no_file(self):
        run = subprocess.run([EXPLAIN, "--lsp", "a.in"], capture_output=True, check=False)
        self.assertEqual((run.returncode, run.stdout), (64, b""))
        self.assertIn(b"--lsp", run.stderr)

    def test_a_request_before_initialize_is_refused(self):
        reply = self.client.call("textDocument/hover", {})
        self.assertEqual(reply["error"]["code"], -32002)
        self.assertIn("capabilities", self.client.initialize())


class BadMessages(Session):
    def test_each_bad_message_gets_its_error_and_the_server_goes_on(self):
        self.client.initialize()
        def framed(body):
            return b"Content-Length: %d\r\n\r\n" % len(body) + body

        cases = [
            ("malformed JSON", framed(b'{"id": 1,'), None, -32700),
            ("no Content-Length", b'Content-Type: x\r\n\r\n', None, -32700),
            ("no method", framed(b'{"jsonrpc":"2.0","id":7}'), 7, -32600),
            ("not an object", framed(b'[1]'), None, -32600),
        ]
        for name, raw, request_id, code in cases:
            with self.subTest(name):
                self.client.write_raw(raw)
                reply = self.client.wait_for(lambda m: "error" in m)
                self.assertEqual(reply["id"], request_id)
                self.assertEqual(reply["error"]["code"], code)
        reply = self.client.call("no/such/method", {})
        self.assertEqual(reply["error"]["code"], -32601)
        reply = self.client.call("textDocument/hover", {"textDocument": 3})
        self.assertEqual(reply["error"]["code"], -32602)
        self.client.notify("no/such/notification")
        # A file: URI with a broken escape names no file on disk.
        self.client.open("file:///no/such/%zz%", CLEAN)
        self.client.notify("textDocument/didSave", {"textDocument": {"uri": "file:///no/such/%zz%"}})
        # Still serving: a document gets its diagnostics.
        self.client.open(self.uri(), CLEAN)
        self.assertEqual(self.client.diagnostics(self.uri())["diagnostics"], [])
        self.assertIsNone(self.client.call("shutdown")["result"])


class Diagnostics(Session):
    def setUp(self):
        super().setUp()
        self.client.initialize()

    def test_a_clean_file_has_none(self):
        self.client.open(self.uri(), CLEAN)
        self.assertEqual(self.client.diagnostics(self.uri())["diagnostics"], [])

    def test_the_cause_of_a_stop_comes_first_with_the_stop_related(self):
        text = CLEAN.replace("\r\n", "\n")
        self.client.open(self.uri(), text)
        cause, stop = self.client.diagnostics(self.uri())["diagnostics"]
        self.assertEqual((cause["code"], cause["severity"], cause["source"]),
                         ("lf-line-ends", 2, "pexolin"))
        self.assertEqual(cause["range"]["start"]["line"], 0)
        self.assertIn("fileformat=dos", cause["message"])
        self.assertIn("CRLF", cause["message"])
        self.assertEqual(stop["severity"], 1)
        self.assertTrue(stop["message"].startswith("Runtime error 201 at 0001:000C"))
        related = cause["relatedInformation"][0]
        self.assertEqual(related["location"]["range"], stop["range"])
        self.assertEqual(related["message"], "Runtime error 201 at 0001:000C.")

    def test_the_range_is_on_the_token_at_fault_in_the_agreed_units(self):
        # U+1F600 is 2 UTF-16 units and 4 UTF-8 bytes.
        text = "2 1\r\n1 2 \U0001F600x 5\r\n"
        for encoding, end in [("utf-16", 7), ("utf-8", 9)]:
            with self.subTest(encoding):
                client = Client(EXPLAIN)
                client.initialize([encoding])
                client.open("untitled:a", text)
                [stop] = client.diagnostics("untitled:a")["diagnostics"]
                self.assertEqual(stop["code"], "106")
                self.assertEqual(stop["range"], {"start": {"line": 1, "character": 4},
                                                 "end": {"line": 1, "character": end}})
                self.assertEqual(client.finish(), 0)
                client.proc.stdout.close()
                client.proc.stderr.close()

    def test_faults_further_on_follow_the_stop(self):
        self.client.open(self.uri(), "3 3\r\n1 2 9 5\r\n2 x 2 5\r\n1 3 99999 1\r\n")
        stop, further = self.client.diagnostics(self.uri())["diagnostics"]
        self.assertEqual((stop["severity"], stop["code"]), (1, "106"))
        self.assertIn("To mend: ", stop["message"])
        self.assertEqual(further["severity"], 1)
        self.assertEqual(further["range"], {"start": {"line": 3, "character": 4},
                                            "end": {"line": 3, "character": 9}})
        self.assertIn("99999", further["message"])

    def test_a_typo_brings_an_error_and_its_mend_clears_it(self):
        uri = self.uri()
        self.client.open(uri, CLEAN)
        self.assertEqual(self.client.diagnostics(uri, 1)["diagnostics"], [])
        self.client.change(uri, CLEAN.replace("9", "9o"), 2)
        [stop] = self.client.diagnostics(uri, 2)["diagnostics"]
        self.assertEqual(stop["range"]["start"], {"line": 1, "character": 4})
        self.client.change(uri, CLEAN, 3)
        self.assertEqual(self.client.diagnostics(uri, 3)["diagnostics"], [])

    def test_a_change_of_a_range_is_followed(self):
        uri = self.uri()
        self.client.open(uri, "3 2\r\n1 2 \u00e9x 5\r\n2 3 2 5\r\n")
        self.assertNotEqual(self.client.diagnostics(uri, 1)["diagnostics"], [])
        # "\u00e9x" is 2 UTF-16 units; it becomes the 9 of the clean file.
        self.client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": 2},
            "contentChanges": [{"range": {"start": {"line": 1, "character": 4},
                                          "end": {"line": 1, "character": 6}}, "text": "9"}]})
        self.assertEqual(self.client.diagnostics(uri, 2)["diagnostics"], [])

    def test_save_explains_the_bytes_on_disk(self):
        path = pathlib.Path(self.dir.name, "a.in")
        uri = self.uri()
        lf = CLEAN.replace("\r\n", "\n")
        path.write_bytes(lf.encode())
        self.client.open(uri, lf)
        self.assertNotEqual(self.client.diagnostics(uri)["diagnostics"], [])
        # The editor writes CR LF line ends; its text need not show them.
        path.write_bytes(CLEAN.encode())
        self.client.notify("textDocument/didSave", {"textDocument": {"uri": uri}})
        self.assertEqual(self.client.diagnostics(uri)["diagnostics"], [])

    def test_a_crlf_file_shown_with_lf_alone_is_read_as_saved(self):
        # As Emacs keeps a CR LF file: its buffer's text has LF alone.
        path = pathlib.Path(self.dir.name, "b.in")
        path.write_bytes(CLEAN.encode())
        self.client.open(self.uri("b.in"), CLEAN.replace("\r\n", "\n"))
        self.assertEqual(self.client.diagnostics(self.uri("b.in"))["diagnostics"], [])

    def test_close_clears_the_diagnostics(self):
        uri = self.uri()
        self.client.open(uri, "x")
        self.assertNotEqual(self.client.diagnostics(uri)["diagnostics"], [])
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
        self.assertEqual(self.client.diagnostics(uri)["diagnostics"], [])

    def test_a_huge_document(self):
        # Some 12 MB: a remark of 4 MB behind each line's numbers.
        remark = " " + "x" * (4 << 20)
        text = CLEAN.replace("\r\n", remark + "\r\n")
        uri = self.uri()
        self.client.open(uri, text)
        self.assertEqual(self.client.diagnostics(uri, 1)["diagnostics"], [])
        self.client.change(uri, text.replace("3 2", "3 3", 1), 2)
        found = self.client.diagnostics(uri, 2)["diagnostics"]
        self.assertIn(1, [d["severity"] for d in found])

    def test_a_change_storm_ends_in_the_last_version(self):
        uri = self.uri()
        self.client.open(uri, CLEAN)
        last = 300
        for version in range(2, last):
            self.client.change(uri, CLEAN.replace("9", str(version % 7) + "x"), version)
        self.client.change(uri, CLEAN, last)
        seen = []
        while not seen or seen[-1] != last:
            params = self.client.diagnostics(uri)
            seen.append(params["version"])
        self.assertEqual(params["diagnostics"], [])
        self.assertEqual(seen, sorted(seen), "an older run was published after a newer one")


class Hover(Session):
    def setUp(self):
        super().setUp()
        self.client.initialize()

    def hover(self, uri, line, character):
        return self.client.call("textDocument/hover", {
            "textDocument": {"uri": uri}, "position": {"line": line, "character": character}}
        )["result"]

    def test_a_number_tells_its_field_its_range_and_its_charge(self):
        uri = self.uri()
        self.client.open(uri, CLEAN)
        words = self.hover(uri, 1, 4)["contents"]["value"]
        self.assertIn("selected cost (third number) of edge line 1: 9, allowed -32768..32767",
                      words)
        # The charges of the lines make pexolin's total.
        charged = [re.search(r"selected: charged (-?\d+)", self.hover(uri, line, 4)["contents"]
                             ["value"]) for line in (1, 2)]
        self.assertEqual(sum(int(m.group(1)) for m in charged), int(answer_of(CLEAN)))
        self.assertIn("node count (the first number of the header line): 3, allowed 0..65535",
                      self.hover(uri, 0, 0)["contents"]["value"])
        self.assertIsNone(self.hover(uri, 1, 1))  # a blank

    def test_line_1_gives_the_answer_or_the_stop(self):
        for text in [CLEAN, "3 2\r\n1 2 -4 5\r\n1 3 7 1\r\n"]:
            with self.subTest(text=text):
                uri = self.uri()
                self.client.open(uri, text)
                self.assertIn(f"answer: {answer_of(text)}",
                              self.hover(uri, 0, 3)["contents"]["value"])
        self.client.open(uri, "3 2\r\n1 2 9 5\r\n")
        self.assertIn("Runtime error", self.hover(uri, 0, 3)["contents"]["value"])


class QuickFix(Session):
    def test_removing_a_ctrl_z_clears_its_diagnostic(self):
        self.client.initialize()
        uri = self.uri()
        text = "3 2\n1 2 9\x1a 5\n2 3 2 5\n".replace("\n", "\r\n")
        self.client.open(uri, text)
        found = self.client.diagnostics(uri, 1)["diagnostics"]
        self.assertIn("end-mark", [d.get("code") for d in found])
        actions = self.client.call("textDocument/codeAction", {
            "textDocument": {"uri": uri},
            "range": {"start": {"line": 1, "character": 0}, "end": {"line": 1, "character": 0}},
            "context": {"diagnostics": found}})["result"]
        [action] = actions
        self.assertEqual(action["kind"], "quickfix")
        self.assertEqual(action["diagnostics"][0]["code"], "end-mark")
        fixed = apply_edits(text, action["edit"]["changes"][uri])
        self.assertEqual(fixed, CLEAN)
        self.client.change(uri, fixed, 2)
        self.assertEqual(self.client.diagnostics(uri, 2)["diagnostics"], [])


if __name__ == "__main__":
    EXPLAIN, PEXOLIN = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])

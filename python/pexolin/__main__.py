"""python3 -m pexolin [--jobs N] [--warnings] [--files-from LIST] FILE...

Prints pexolin-batch's line for every file, in the order given: the path as
the batch shows it, a tab, the answer or the stop message, and with
--warnings a column of the warnings' kinds. Exit status as the batch's: 0
when every file ended normally, 1 when any did not, 64 on a usage error.
"""

import argparse
import os
import sys

import pexolin
from pexolin import _pexolin


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="python3 -m pexolin",
                                     description="Solves every FILE as pexolin would and prints "
                                     "one line per file, as pexolin-batch does.")
    parser.add_argument("files", nargs="*", metavar="FILE")
    parser.add_argument("-j", "--jobs", type=int, default=None,
                        help="threads to solve on (default: one per core)")
    parser.add_argument("--warnings", action="store_true",
                        help="add a column: the kinds of explain's warnings, by commas, or -")
    parser.add_argument("-f", "--files-from", metavar="LIST", action="append", default=[],
                        help="also solve the paths in LIST, one a line (- for standard input)")
    parser.add_argument("-V", "--version", action="version",
                        version=f"pexolin (Python) {pexolin.__version__}")
    try:
        args = parser.parse_args(argv)
    except SystemExit as e:
        return 64 if e.code not in (0, None) else 0
    paths = [os.fsencode(f) for f in args.files]
    for listed in args.files_from:
        try:
            if listed == "-":
                data = sys.stdin.buffer.read()
            else:
                with open(listed, "rb") as f:
                    data = f.read()
        except OSError as e:
            print(f"python3 -m pexolin: {listed}: {e.strerror}", file=sys.stderr)
            return 66
        paths += [p[:-1] if p.endswith(b"\r") else p for p in data.split(b"\n") if p not in
                  (b"", b"\r")]
    if not paths:
        parser.print_usage(sys.stderr)
        return 64
    if args.jobs is not None and args.jobs < 1:
        print("python3 -m pexolin: --jobs must be at least 1", file=sys.stderr)
        return 64
    outcomes = pexolin.solve_many([os.fsdecode(p) for p in paths], jobs=args.jobs,
                                  warnings=args.warnings)
    out = []
    for path, outcome in zip(paths, outcomes):
        line = f"{_pexolin.shown_path(path)}\t{outcome.line}"
        if args.warnings:
            kinds = list(dict.fromkeys(w.kind for w in outcome.warnings))
            line += "\t" + (",".join(kinds) or "-")
        out.append(line + "\n")
    sys.stdout.write("".join(out))
    sys.stdout.flush()
    return 0 if all(o.status == 0 for o in outcomes) else 1


if __name__ == "__main__":
    sys.exit(main())

"""python3 -m pexolin: pexolin-batch itself, its very C++ entry reached
through the module, with the same options, lines and exit statuses
(python3 -m pexolin --help lists them).
"""

import os
import sys

from pexolin import _pexolin


def main(argv=None) -> int:
    """Runs pexolin-batch on `argv` (default: this command's arguments) and
    returns its exit status."""
    arguments = sys.argv[1:] if argv is None else argv
    # The bytes the OS gave, names that are not UTF-8 too.
    words = [a if isinstance(a, bytes) else os.fsencode(a) for a in arguments]
    # What Python holds for standard output goes before the batch's lines.
    sys.stdout.flush()
    sys.stderr.flush()
    return _pexolin.batch_main(words)


if __name__ == "__main__":
    sys.exit(main())

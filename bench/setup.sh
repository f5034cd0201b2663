# Sourced by the scripts in bench/ after their `set -euo pipefail`: where
# they lie, the source tree, a scratch folder and a quiet release build.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

# Sets work to $WORK, made if need be, or else to a new temporary folder
# named after the script ($1), so that runs never share scratch files
# unasked.
use_scratch() {
  work="${WORK:-$(mktemp -d "/tmp/pexolin-$1-XXXXXX")}"
  mkdir -p "$work"
}

# Builds the release preset into $root/build-release; only a failure speaks,
# so that the script's own output stays a table.
build_release() {
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
}

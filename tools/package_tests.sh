#!/usr/bin/env bash
# Builds the two .deb files (the package workflow preset), runs lintian on
# them, and installs them with dpkg on this machine, in a mount namespace of
# its own whose /usr and /var are overlays on a tmpfs: dpkg checks the
# packages' Depends against the real system, the programs run from /usr/bin
# and the module under Debian's python3 (PYTHONDONTWRITEBYTECODE unset, as on
# a user's machine), then dpkg removes both again and no file is left.
# Nothing outlives the namespace. Needs root.
#
#   bash tools/package_tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

packages=(cmake g++ make nlohmann-json3-dev libfmt-dev python3-dev pybind11-dev dpkg-dev
          util-linux man-db lintian)
bash tools/install_missing.sh "${packages[@]}"

rm -f build-package/*.deb
cmake --workflow --preset package >/dev/null
version="$(cat VERSION)"
deb="$root/build-package/pexolin_${version}-1_amd64.deb"
pydeb="$root/build-package/python3-pexolin_${version}-1_amd64.deb"
for file in "$deb" "$pydeb"; do
  [ -f "$file" ] || { echo "package_tests: no $file" >&2; exit 1; }
done
fail() { echo "package_tests: $*" >&2; exit 1; }

# Debian's own checks: no error and no warning.
tags="$(lintian --tag-display-limit 0 "$deb" "$pydeb" 2>&1 | grep -E '^[EW]: ' || true)"
[ -z "$tags" ] || fail "lintian says:"$'\n'"$tags"

# What each holds and what it asks for.
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in ./usr/bin/pexolin ./usr/bin/pexolin-explain ./usr/bin/pexolin-batch \
            ./usr/share/man/man1/pexolin.1.gz ./usr/share/man/man1/pexolin-explain.1.gz \
            ./usr/share/man/man1/pexolin-batch.1.gz ./usr/share/doc/pexolin/copyright \
            ./usr/share/doc/pexolin/changelog.Debian.gz \
            ./usr/share/doc/pexolin/examples/three-nodes.in \
            ./usr/share/doc/pexolin/pexolin-explain.schema.json \
            ./usr/share/doc/pexolin/pexolin-batch.schema.json; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in $(basename "$deb")"
done
! grep -q "python3\?/" <<<"$contents" || fail "$(basename "$deb") holds Python files"
pycontents="$(dpkg-deb -c "$pydeb" | awk '{print $6}')"
for file in ./usr/lib/python3/dist-packages/pexolin/__init__.py \
            ./usr/lib/python3/dist-packages/pexolin/dask.py \
            ./usr/share/doc/python3-pexolin/copyright; do
  grep -qxF "$file" <<<"$pycontents" || fail "$file is not in $(basename "$pydeb")"
done
grep -q '^\./usr/lib/python3/dist-packages/pexolin/_pexolin\.cpython-.*\.so$' <<<"$pycontents" ||
  fail "the Python module is not in $(basename "$pydeb")"
depended() { dpkg-deb -f "$1" Depends | tr ',' '\n' | awk '{print $1}'; }
for needed in libfmt9 libstdc++6 libc6; do
  depended "$deb" | grep -qxF "$needed" || fail "$(basename "$deb") does not depend on $needed"
done
! depended "$deb" | grep -q python || fail "$(basename "$deb") depends on Python"
for needed in pexolin python3; do
  depended "$pydeb" | grep -qxF "$needed" || fail "$(basename "$pydeb") does not depend on $needed"
done
for field in Maintainer Homepage; do
  value="$(dpkg-deb -f "$deb" "$field")"
  [ -n "$value" ] && ! grep -q 'example\.invalid' <<<"$value" || fail "$field is '$value'"
done

unshare --mount --propagation private env -u PYTHONDONTWRITEBYTECODE \
  bash -s "$deb" "$pydeb" "$root/examples" <<'INSIDE'
set -euo pipefail
deb="$1" pydeb="$2" examples="$3"
layer="$(mktemp -d)"
mount -t tmpfs pexolin-package-test "$layer"
for dir in usr var; do
  mkdir -p "$layer/$dir/upper" "$layer/$dir/work"
  mount -t overlay overlay \
        -o "lowerdir=/$dir,upperdir=$layer/$dir/upper,workdir=$layer/$dir/work" "/$dir"
done
# The mounts end with the namespace; the empty mount point is this test's.
trap 'umount -l /usr /var "$layer" && rmdir "$layer"' EXIT

# The programs alone need no Python.
dpkg -i "$deb" >/dev/null
[ -x /usr/bin/pexolin-batch ] && [ ! -e /usr/lib/python3/dist-packages/pexolin ]
dpkg -i "$pydeb" >/dev/null
# Byte-compiled on installation, as Debian's Python packages are.
ls /usr/lib/python3/dist-packages/pexolin/__pycache__/__init__.*.pyc >/dev/null
run="$(mktemp -d)"
cd "$run"
cp "$examples/three-nodes.in" '8-pexo~1.in'
[ "$(command -v pexolin)" = /usr/bin/pexolin ]
pexolin
cmp pexolin.out "$examples/three-nodes.out"
pexolin-explain --json '8-pexo~1.in' | grep -q '"stop":null'
printf '%s\t%s\n' "$examples/three-nodes.in" "$(tr -d '\r' <"$examples/three-nodes.out")" >want
pexolin-batch "$examples/three-nodes.in" | cmp - want
# Debian's python3, with no path of the build's; as root, an import may
# write byte code of its own (which the removal must take too).
rm -rf /usr/lib/python3/dist-packages/pexolin/__pycache__
answer="$(env -u PYTHONPATH /usr/bin/python3 -c \
  'import pexolin, sys; print(pexolin.solve(sys.argv[1]).answer)' "$examples/three-nodes.in")"
[ "$answer" = "$(tr -d '\r\n' <"$examples/three-nodes.out")" ]
[ "$(man -w pexolin-batch)" = /usr/share/man/man1/pexolin-batch.1.gz ]
cd /
rm -rf "$run"

[ -d /usr/lib/python3/dist-packages/pexolin/__pycache__ ]
dpkg -r python3-pexolin pexolin >/dev/null
[ ! -e /usr/bin/pexolin ] && [ ! -e /usr/lib/python3/dist-packages/pexolin ] &&
  [ ! -e /usr/share/doc/pexolin ] && [ ! -e /usr/share/doc/python3-pexolin ]
INSIDE
echo "package_tests: $(basename "$deb") and $(basename "$pydeb") pass lintian, install, run and remove cleanly"

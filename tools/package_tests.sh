#!/usr/bin/env bash
# Builds the .deb (the package workflow preset) and installs it with dpkg on
# this machine, in a mount namespace of its own whose /usr and /var are
# overlays on a tmpfs: dpkg checks the package's Depends against the real
# system, the programs run from /usr/bin and the module under Debian's
# python3, then dpkg removes the package again. Nothing outlives the
# namespace. Needs root.
#
#   bash tools/package_tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

packages=(cmake g++ make nlohmann-json3-dev libfmt-dev python3-dev pybind11-dev dpkg-dev
          util-linux man-db)
bash tools/install_missing.sh "${packages[@]}"

rm -f build-package/pexolin_*.deb
cmake --workflow --preset package >/dev/null
version="$(cat VERSION)"
deb="$root/build-package/pexolin_${version}_amd64.deb"
[ -f "$deb" ] || { echo "package_tests: no $deb" >&2; exit 1; }

# What it holds and what it asks for.
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in ./usr/bin/pexolin ./usr/bin/pexolin-explain ./usr/bin/pexolin-batch \
            ./usr/share/man/man1/pexolin.1 ./usr/share/man/man1/pexolin-explain.1 \
            ./usr/share/man/man1/pexolin-batch.1 \
            ./usr/lib/python3/dist-packages/pexolin/__init__.py \
            ./usr/lib/python3/dist-packages/pexolin/dask.py; do
  grep -qxF "$file" <<<"$contents" || { echo "package_tests: $file is not in the package" >&2; exit 1; }
done
grep -q '^\./usr/lib/python3/dist-packages/pexolin/_pexolin\.cpython-.*\.so$' <<<"$contents" ||
  { echo "package_tests: the Python module is not in the package" >&2; exit 1; }
depends="$(dpkg-deb -f "$deb" Depends)"
depended="$(tr ',' '\n' <<<"$depends" | awk '{print $1}')"
for needed in libfmt9 libstdc++6 libc6 python3; do
  grep -qxF "$needed" <<<"$depended" ||
    { echo "package_tests: Depends ($depends) lacks $needed" >&2; exit 1; }
done

unshare --mount --propagation private bash -s "$deb" "$root/examples" <<'INSIDE'
set -euo pipefail
deb="$1" examples="$2"
layer="$(mktemp -d)"
mount -t tmpfs pexolin-package-test "$layer"
for dir in usr var; do
  mkdir -p "$layer/$dir/upper" "$layer/$dir/work"
  mount -t overlay overlay \
        -o "lowerdir=/$dir,upperdir=$layer/$dir/upper,workdir=$layer/$dir/work" "/$dir"
done
# The mounts end with the namespace; the empty mount point is this test's.
trap 'umount -l /usr /var "$layer" && rmdir "$layer"' EXIT

dpkg -i "$deb" >/dev/null
run="$(mktemp -d)"
cd "$run"
cp "$examples/three-nodes.in" '8-pexo~1.in'
[ "$(command -v pexolin)" = /usr/bin/pexolin ]
pexolin
cmp pexolin.out "$examples/three-nodes.out"
pexolin-explain --json '8-pexo~1.in' | grep -q '"stop":null'
printf '%s\t%s\n' "$examples/three-nodes.in" "$(tr -d '\r' <"$examples/three-nodes.out")" >want
pexolin-batch "$examples/three-nodes.in" | cmp - want
# Debian's python3, with no path of the build's.
answer="$(env -u PYTHONPATH /usr/bin/python3 -c \
  'import pexolin, sys; print(pexolin.solve(sys.argv[1]).answer)' "$examples/three-nodes.in")"
[ "$answer" = "$(tr -d '\r\n' <"$examples/three-nodes.out")" ]
[ "$(man -w pexolin-batch)" = /usr/share/man/man1/pexolin-batch.1 ]
cd /
rm -rf "$run"

dpkg -r pexolin >/dev/null
[ ! -e /usr/bin/pexolin ] && [ ! -e /usr/lib/python3/dist-packages/pexolin ]
INSIDE
echo "package_tests: $(basename "$deb") installs, runs from /usr/bin and removes cleanly"

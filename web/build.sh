#!/usr/bin/env bash
# Builds the page into web/site (or the folder given): pexolin's engine and
# explain's reports compiled to WebAssembly by Debian's emscripten, with the
# bridge, in one file (pexolin.js, the wasm inside, so that the page works
# from file:// too), and the page's own files beside it.
#   bash web/build.sh [OUT]       PEXOLIN_PORTABLE=1: the plain C++ kernels
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="${1:-$here/site}"
obj="${PEXOLIN_WEB_OBJ:-$root/build-web}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # Debian's emscripten needs acorn from there
mkdir -p "$out" "$obj/include"
# The header-only libraries from Debian's packages, without the rest of
# /usr/include (the host's C library must not come in).
for lib in nlohmann fmt; do ln -sfn "/usr/include/$lib" "$obj/include/$lib"; done

sources=(
  host/stop.cpp host/host_errors.cpp host/path_file_system.cpp host/bytes_file_system.cpp
  textio/convert_token.cpp textio/number_reader.cpp textio/line_of_four.cpp
  network/first_reading.cpp network/input_file.cpp network/load_network.cpp
  solver/order_edges.cpp solver/fast_order_edges.cpp solver/select_pairs.cpp
  solver/result_file.cpp solver/charge_and_write.cpp
  frame/runtime_stop.cpp frame/program.cpp frame/engine.cpp
  explain/input_capture.cpp explain/byte_text.cpp
  explain/site_texts.cpp explain/explanation.cpp explain/warnings.cpp
  explain/text_report.cpp explain/json_report.cpp explain/dot_report.cpp
)
flags=(-std=c++20 -O2 -DNDEBUG -fwasm-exceptions -msimd128 -msse2
       -DFMT_HEADER_ONLY -DFMT_STATIC_THOUSANDS_SEPARATOR
       -I"$root" -isystem "$obj/include" -Wall -Wextra)
if [ "${PEXOLIN_PORTABLE:-0}" = 1 ]; then flags+=(-DPEXOLIN_PORTABLE_KERNELS); fi

# Each source once, in parallel; a changed flag set builds all anew.
stamp="$obj/flags"
if [ "$(cat "$stamp" 2>/dev/null)" != "${flags[*]}" ]; then rm -f "$obj"/*.o; fi
echo "${flags[*]}" > "$stamp"
objects=()
pids=()
for s in "${sources[@]}" web/src/bridge.cpp; do
  o="$obj/$(echo "$s" | tr / _).o"
  objects+=("$o")
  if [ ! -f "$o" ] || [ "$root/$s" -nt "$o" ]; then
    em++ "${flags[@]}" -c "$root/$s" -o "$o" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "${PEXOLIN_WEB_JOBS:-4}" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  fi
done
for p in "${pids[@]}"; do wait "$p"; done

em++ "${flags[@]}" "${objects[@]}" -lembind -o "$out/pexolin.js" \
  -sMODULARIZE=1 -sEXPORT_NAME=createPexolin -sSINGLE_FILE=1 \
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sMAXIMUM_MEMORY=2GB \
  -sENVIRONMENT=web,worker,node -sFILESYSTEM=0
for f in "$here"/page/*; do [ -e "$f" ] && cp -r "$f" "$out/"; done
# Graphviz for the drawing, from the pinned npm package (npm ci in web/).
viz="$here/node_modules/@viz-js/viz/dist/viz-global.js"
if [ ! -f "$viz" ]; then echo "build.sh: $viz is missing: run npm ci in web/" >&2; exit 1; fi
cp "$viz" "$out/viz-global.js"
echo "built $out"

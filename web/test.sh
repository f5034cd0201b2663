#!/usr/bin/env bash
# The page's build and tests: npm ci from the lock, the web preset (the site
# into build-web/site), then the module against the native programs (from
# build-release, which must be built) and the site in chromium.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
npm ci --no-audit --no-fund --prefer-offline
(cd .. && cmake --workflow --preset web)
PEXOLIN_WEB_SITE="$(dirname "$here")/build-web/site" node --test test/*.test.js

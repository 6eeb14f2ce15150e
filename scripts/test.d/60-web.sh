#!/usr/bin/env bash
# The page in Debian's headless Chromium: builds it (scripts/web.sh), installs
# the pinned playwright-core, and runs the browser test against build-web/ and
# the native pukonbo-replay that scripts/test.sh built.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web.sh build >/dev/null
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends npm >/dev/null
fi
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/page_test.mjs build-web build/pukonbo-replay

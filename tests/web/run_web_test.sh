#!/usr/bin/env bash
# The browser page end to end: installs what it needs (emscripten, chromium,
# puppeteer-core from the committed lock file), builds the web preset and runs
# the cases in headless Chromium.
#   run_web_test.sh PADDLE13_HEADLESS SOURCE_DIR WORK_DIR
set -euo pipefail
headless=$1
source_dir=$2
work=$3

missing=""
command -v em++ >/dev/null || missing="$missing emscripten"
command -v chromium >/dev/null || missing="$missing chromium"
command -v npm >/dev/null || missing="$missing npm"
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo -n"; fi
  echo "Installing:$missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi

cd "$source_dir"
cmake --preset web >"$work.configure.log" 2>&1 || { cat "$work.configure.log"; exit 1; }
cmake --build --preset web -j"$(nproc)" >"$work.build.log" 2>&1 || { cat "$work.build.log"; exit 1; }

mkdir -p "$work/npm"
cp tests/web/package.json tests/web/package-lock.json "$work/npm/"
if ! cmp -s tests/web/package-lock.json "$work/npm/node_modules/.package-lock.json.copy" 2>/dev/null; then
  (cd "$work/npm" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp tests/web/package-lock.json "$work/npm/node_modules/.package-lock.json.copy"
fi

NODE_PATH="$work/npm/node_modules" node tests/web/web_test.cjs build/web/site "$headless" demo/demo.keys "$work/cases"

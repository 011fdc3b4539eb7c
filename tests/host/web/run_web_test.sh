#!/usr/bin/env bash
# The browser page end to end: builds the web preset and its HTML5 zip and
# runs the cases in headless Chromium, driven by the puppeteer-core that
# scripts/setup-debian.sh installed from the committed lock file.
#   run_web_test.sh PADDLE13_HEADLESS SOURCE_DIR WORK_DIR
set -euo pipefail
headless=$1
source_dir=$2
work=$3

# Everything comes from scripts/setup-debian.sh: the test installs nothing
# and reaches no registry.
modules=$source_dir/.cache/web-test/node_modules
missing=""
command -v em++ >/dev/null || missing="$missing emscripten"
command -v chromium >/dev/null || missing="$missing chromium"
command -v node >/dev/null || missing="$missing node"
cmp -s "$source_dir/tests/host/web/package-lock.json" "$modules/.paddle13-lock" || missing="$missing $modules"
if [ -n "$missing" ]; then
  echo "missing:$missing; ./scripts/setup-debian.sh installs them" >&2
  exit 1
fi

cd "$source_dir"
cmake --preset web >"$work.configure.log" 2>&1 || { cat "$work.configure.log"; exit 1; }
cmake --build --preset web -j"$(nproc)" >"$work.build.log" 2>&1 || { cat "$work.build.log"; exit 1; }
cmake --build --preset web --target paddle13-web-zip >>"$work.build.log" 2>&1 || { cat "$work.build.log"; exit 1; }
rm -rf "$work/zip" && mkdir -p "$work/zip" && unzip -q build/web/paddle13-web.zip -d "$work/zip"

status=0
NODE_PATH="$modules" node tests/host/web/web_test.cjs build/web/site "$headless" demo/demo.keys "$work/cases" || status=1
NODE_PATH="$modules" node tests/host/web/reach_test.cjs build/web/site "$headless" "$work/reach" || status=1
NODE_PATH="$modules" node tests/host/web/frame_test.cjs "$work/zip" "$work/frame" || status=1
exit $status

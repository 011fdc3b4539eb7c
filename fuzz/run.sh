#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang) and runs each one for
# SECONDS seconds: the first argument, else $FUZZ_SECONDS, else 60. Seeds come
# from ../shared/testdata/bmpsuite beside the repository and fuzz/make_seeds.py;
# what each run finds new is kept in build/fuzz/corpus, crashes in
# build/fuzz/findings. Exits non-zero when a target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-60}}
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzz_load_picture fuzz_image_end fuzz_kept_game \
  fuzz_key_script fuzz_share_fragment
python3 fuzz/make_seeds.py ../shared/testdata/bmpsuite "$build/seeds"

status=0
for target in load_picture image_end kept_game key_script share_fragment; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  log=$build/fuzz_$target.log
  mkdir -p "$corpus" "$findings"
  echo "+ fuzz_$target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=70000 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$build/seeds/$target" >"$log" 2>&1; then
    status=1
    tail -n 40 "$log"
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "fuzz_$target: ${execs:-?} runs, ${rate:-?} execs/s, corpus $(ls "$corpus" | wc -l) files," \
       "findings $(ls "$findings" | wc -l) (log: $log)"
done
exit $status

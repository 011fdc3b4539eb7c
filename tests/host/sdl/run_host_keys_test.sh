#!/usr/bin/env bash
# The host's own keys in the window, as the table that the page's test plays
# too gives them (tests/host/host_keys_cases.tsv): each row's keys in turn, in
# a game, and the host's state after each as the timing log tells it; F10's
# frames a second in the picture's top corner while it is on.
#   run_host_keys_test.sh PADDLE13 CASES WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
cases=$2
work=$3
need_tools "the SDL host keys test"

if outer_run; then
  exec_under_xvfb "$@"
fi

use_xvfb

corner_rows="9 17"
ink_shown() {
  shot "$1"
  # shellcheck disable=SC2086
  checks ink "$work/$1.rgb" "$screen_w" "$screen_h" $corner_rows
}

PADDLE13_TIMING_LOG="$work/keys.log" start keys
into_play keys
rows=0
while IFS=$'\t' read -r keys want; do
  case "$keys" in '#'* | '') continue ;; esac
  xdotool key "$keys"
  rows=$((rows + 1))
  sleep 0.4
  if [ "$keys" = F10 ] && [[ "$want" == *frames=1* ]]; then
    wait_for 15 ink_shown frames-on || fail "F10: no frames a second in the corner (see $work/frames-on.png)"
  fi
done <"$cases"
xdotool key Escape
finish keys 0 program
# The states the window went through, each once.
grep '^host ' "$work/keys.log" | cut -d' ' -f3- | uniq >"$work/states"
[ "$(wc -l <"$work/states")" -eq "$rows" ] || fail "host keys: $rows rows, the window went through: $(cat "$work/states")"
n=0
while IFS=$'\t' read -r keys want; do
  case "$keys" in '#'* | '') continue ;; esac
  n=$((n + 1))
  state=$(sed -n "${n}p" "$work/states")
  for field in $want; do
    [[ " $state " == *" $field "* ]] || fail "host keys: after '$keys' the window is '$state', not $field"
  done
done <"$cases"
echo "ok host keys: $rows rows of the table, and F10's gauge in the corner"

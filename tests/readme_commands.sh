#!/usr/bin/env bash
# CI runs the README's two commands as the README writes them, read from
# under their headings: the real README gives the play and the test command,
# the headings' order does not matter, and a README whose command is missing,
# outside its heading or over several lines gives none, so CI stops at once.
#   readme_commands.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
check=$source_dir/scripts/fresh-debian-check.sh
rm -rf "$work"
mkdir -p "$work"

fail() { echo "FAIL $*"; exit 1; }

mapfile -t got < <("$check" --commands)
[ "${#got[@]}" -eq 2 ] || fail "README.md: ${#got[@]} commands"
[[ "${got[0]}" == ./scripts/setup-debian.sh\ play\ \&\&*\&\&\ ./build/play/host/sdl/paddle13 ]] ||
  fail "README.md: the play command is '${got[0]}'"
[[ "${got[1]}" == ./scripts/setup-debian.sh\ \&\&*\&\&\ ctest\ --preset\ default ]] ||
  fail "README.md: the test command is '${got[1]}'"
echo "ok README.md: $(printf '%s | ' "${got[@]}")"

fence='```'
# name | expected output ("-" for a refusal) | the README, \n for a new line
while IFS='|' read -r name want text; do
  [ -z "$name" ] && continue
  printf '%b\n' "$text" >"$work/$name.md"
  code=0
  out=$(PADDLE13_README="$work/$name.md" "$check" --commands 2>"$work/$name.err") || code=$?
  if [ "$want" = - ]; then
    [ "$code" -ne 0 ] && [ -z "$out" ] && grep -q 'no one-line command' "$work/$name.err" ||
      fail "$name: exit code $code, output '$out', expected a refusal"
  else
    [ "$code" -eq 0 ] && [ "$out" = "$(printf '%b' "$want")" ] ||
      fail "$name: exit code $code, output '$out', expected '$want'"
  fi
  echo "ok $name"
done <<CASES
in_order|p\nt|# X\n\n## Play\n\n${fence}sh\np\n${fence}\n\n## Run the tests\n\n${fence}sh\nt\n${fence}\n
swapped|p\nt|## Run the tests\n${fence}sh\nt\n${fence}\n## Play\nwords\n${fence}sh\np\n${fence}\n${fence}sh\nlater\n${fence}\n
other_blocks_first|p\nt|## Play\n${fence}\nnot sh\n${fence}\n${fence}sh\np\n${fence}\n## Run the tests\n${fence}sh\nt\n${fence}\n
no_test_heading|-|## Play\n${fence}sh\np\n${fence}\n${fence}sh\nt\n${fence}\n
block_under_next_heading|-|## Play\nwords\n## Run the tests\n${fence}sh\nt\n${fence}\n
two_lines|-|## Play\n${fence}sh\np \\\\\n  more\n${fence}\n## Run the tests\n${fence}sh\nt\n${fence}\n
empty_block|-|## Play\n${fence}sh\n${fence}\n## Run the tests\n${fence}sh\nt\n${fence}\n
subheading_is_not_the_heading|-|### Play\n${fence}sh\np\n${fence}\n## Run the tests\n${fence}sh\nt\n${fence}\n
CASES
echo "all README command checks passed"

#!/usr/bin/env bash
# What the window says, read back off the screen glyph by glyph: the keys'
# hint over the credits and the pause sign with the score in each language
# the locale asks for (the score in the title too, and on F9), the hint
# staying until the first key and the program's own words ("Keep cool !")
# the same in every language; mute and the volume said over the picture in
# fullscreen; F12 with no pictures folder into the game's own folder, never
# the current one, its note naming the file whole; a missing sound device
# said over the picture; and the game's icon on the window.
#   run_words_test.sh PADDLE13 ICON.rgb ICON_SIDE WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
icon=$2
icon_side=$3
work=$4
need_tools "the SDL words test" "xvfb xdotool imagemagick python3 x11-utils" Xvfb xdotool import convert python3 xprop

if outer_run; then
  exec_under_xvfb "$@"
fi

use_xvfb
# Each run in a home of its own; the current folder must stay empty.
mkdir -p "$work/cwd"
cd "$work/cwd"

# The overlay's lines as read off the screen, one a line.
said() {
  shot "$1"
  checks read "$work/$1.rgb" "$screen_w" "$screen_h"
}
reads_as() { [ "$(said "$1")" = "$2" ]; }
# The same with every number read as '#'.
reads_as_numbers() { [ "$(said "$1" | sed 's/[0-9][0-9]*/#/g')" = "$2" ]; }
# Waits for the overlay to read as WANT (its lines joined by newlines).
says() {
  wait_for 15 reads_as "$1" "$2" ||
    fail "$1: the overlay reads '$(said "$1" | tr '\n' '|')', not '$(echo "$2" | tr '\n' '|')' (see $work/$1.png)"
}

# 1. Each language: the hint over the credits and the pause sign in its
# words, the game's own words as they are. The locale's tag, its hint's two
# lines, its pause sign's two.
while IFS='|' read -r lang hint1 hint2 sign1 sign2 score; do
  name="lang-${lang%%_*}"
  mkdir -p "$work/home-$name"
  HOME="$work/home-$name" LANG="$lang" start "$name"
  sleep 1.5
  says "$name-hint" "$hint1"$'\n'"$hint2"
  if [ "$name" = lang-en ]; then
    # The game's icon, while the credits stand.
    xprop -id "$window" -notype 32c _NET_WM_ICON >"$work/icon.txt"
    checks icon "$work/icon.txt" "$icon" "$icon_side" >/dev/null || fail "icon: $(checks icon "$work/icon.txt" "$icon" "$icon_side" 2>&1)"
    # Long after the credits came, the hint is still there for the first key.
    sleep 9
    says "$name-hint-later" "$hint1"$'\n'"$hint2"
  fi
  into_play "$name"
  says "$name-play" ""
  xdotool key alt+Pause
  wait_for 15 reads_as_numbers "$name-paused" "$sign1"$'\n'"$sign2"$'\n'"$score" ||
    fail "$name-paused: the overlay reads '$(said "$name-paused" | tr '\n' '|')', not the sign and '$score'"
  # The title says the score in play, and the pause.
  title=$(xdotool getwindowname "$window")
  case "$(echo "$title" | sed 's/[0-9][0-9]*/#/g')" in "Paddle# - $score, "*) ;; *) fail "$name: the title says '$title'" ;; esac
  xdotool key alt+Pause
  says "$name-resumed" ""
  # F9 says the score over the picture.
  xdotool key F9
  wait_for 15 reads_as_numbers "$name-score" "$score" || fail "$name-score: F9's note reads '$(said "$name-score" | tr '\n' '|')'"
  if [ "$name" = lang-en ]; then
    # Mute and the volume are said over the picture in fullscreen too.
    xdotool key F11
    sleep 1
    xdotool key alt+m
    says "$name-muted-fullscreen" "Sound off (Alt+M)"
    xdotool key alt+Down
    says "$name-volume-fullscreen" "Volume 90 %, muted (Alt+M)"
    xdotool key alt+m
    xdotool key F11
    sleep 1
  fi
  xdotool keydown ctrl+alt+Delete
  sleep 0.3
  xdotool keyup ctrl+alt+Delete
  wait_for 50 grep -qx 'Keep cool !' "$work/$name.out" || fail "$name: Ctrl+Alt+Del did not say Keep cool ! ($(cat "$work/$name.out"))"
  sleep 1
  xdotool windowfocus "$(xdotool search --name '^Paddle13$' | head -1)" || true
  sleep 0.3
  xdotool key space
  wait_for 50 bash -c "! kill -0 $pid" || fail "$name: a key did not end the text screen"
  finish "$name" 0 program
  grep -qx 'Keep cool !' "$work/$name.out" || fail "$name: stdout says $(cat "$work/$name.out")"
  echo "ok $name: the hint and the pause sign in $lang, Keep cool ! as it is"
done <<'LANGUAGES'
en_GB.UTF-8|Any key starts a game|Left, Right move   Esc ends|Paused|Alt+Pause resumes|Score # · Best #
fr_FR.UTF-8|Une touche lance une partie|Gauche, Droite : bouger   Échap : fin|Pause|Alt+Pause pour reprendre|Score # · Meilleur #
de_DE.UTF-8|Eine Taste startet ein Spiel|Links, Rechts bewegen   Esc beendet|Pause|Alt+Pause setzt fort|Punkte # · Bestwert #
es_ES.UTF-8|Una tecla empieza una partida|Flechas: mover   Esc: terminar|En pausa|Alt+Pausa para seguir|Puntos # · Récord #
LANGUAGES

# 2. F12 with no pictures folder: the game's own under the data home, made
# for it, and the note names the file whole; where that cannot be made, the
# note names the folder. Never a file in the current folder.
f12() {
  local name=$1
  start "$name"
  into_play "$name"
  xdotool key F12
  sleep 0.5
  said "$name-note" >"$work/$name.note"
}
mkdir -p "$work/bare"
HOME="$work/bare" XDG_DATA_HOME= f12 f12-bare
png=$(find "$work/bare" -name 'paddle13-*.png')
[ "$(echo "$png" | wc -w)" -eq 1 ] && [ "$(dirname "$png")" = "$work/bare/.local/share/paddle13/screenshots" ] ||
  fail "F12 without a pictures folder: $(find "$work/bare" -type f)"
[ "$(head -1 "$work/f12-bare.note")" = "Screenshot saved:" ] && [ "$(sed -n '2,$p' "$work/f12-bare.note" | tr -d '\n')" = "$png" ] ||
  fail "F12 without a pictures folder: the note reads '$(tr '\n' '|' <"$work/f12-bare.note")', the file is $png"
xdotool key Escape
finish f12-bare 0 program
echo "ok F12 without a pictures folder: $png, named whole over the picture"

mkdir -p "$work/turned-off/.config"
echo 'XDG_PICTURES_DIR="$HOME/"' >"$work/turned-off/.config/user-dirs.dirs"
touch "$work/data-file"
HOME="$work/turned-off" XDG_DATA_HOME="$work/data-file" f12 f12-unwritable
[ "$(head -1 "$work/f12-unwritable.note")" = "Cannot write the screenshot to" ] &&
  [ "$(sed -n '2,$p' "$work/f12-unwritable.note" | tr -d '\n')" = "$work/data-file/paddle13/screenshots" ] ||
  fail "F12 with nowhere to write: the note reads '$(tr '\n' '|' <"$work/f12-unwritable.note")'"
grep -q "the screenshot is not saved" "$work/f12-unwritable.err" || fail "F12 with nowhere to write: stderr says $(cat "$work/f12-unwritable.err")"
xdotool key Escape
finish f12-unwritable 0 program
[ -z "$(ls -A "$work/cwd")" ] || fail "F12 wrote into the current folder: $(ls -A "$work/cwd")"
echo "ok F12 with nowhere to write: the folder named over the picture, nothing in the current folder"

# 3. No sound device: said over the picture as well as on stderr, once.
SDL_AUDIODRIVER=no-such-driver start nosound
says nosound-note "No sound device"$'\n'"Playing without sound"$'\n'"Any key starts a game"$'\n'"Left, Right move   Esc ends"
sleep 3.5
says nosound-gone "Any key starts a game"$'\n'"Left, Right move   Esc ends"
checks close "$window"
finish nosound 0 host
[ "$(grep -c 'playing without sound' "$work/nosound.err")" -eq 1 ] || fail "no sound: stderr says $(cat "$work/nosound.err")"
echo "ok no sound device: said over the picture and once on stderr"

echo "all SDL words checks passed"

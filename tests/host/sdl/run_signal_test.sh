#!/usr/bin/env bash
# paddle13 ended by the signals a desktop sends: SIGHUP ends it as SIGTERM
# does; SIGINT and SIGTERM that come while it is still starting (the ending
# signals already blocked, no thread yet to take them) end it the orderly way;
# and a display that accepts the connection and never answers cannot keep it
# from ending two seconds after the signal, with one line that says so.
#   run_signal_test.sh PADDLE13 WORK_DIR
# Exit 77 (skipped) when the X tools are missing.
. "$(dirname "$0")/lib.sh"

paddle13=$1
work=$2
need_tools "the SDL signal test" "xvfb xdotool python3" Xvfb xdotool python3

if outer_run; then
  exec_under_xvfb "$@"
fi

use_xvfb
export SDL_DISKAUDIOFILE=/dev/null

restored() { echo "exit_code=$1 ended_by=host video_mode=03 pit_divisor=65536 vector08=firmware vector09=firmware"; }

# Runs paddle13 and sends it a signal. "after SECONDS" sends it that long after
# the start; "starting" as soon as the process has blocked the ending signals,
# while it still has a single thread. Prints "exit_code seconds_to_end threads".
run() {
  python3 - "$paddle13" "$@" <<'EOF'
import os, signal, subprocess, sys, time
exe, name, record, signame, when = sys.argv[1:6]
number = getattr(signal, signame)
env = dict(os.environ, PADDLE13_EXIT_REPORT=record)
with open(f"{name}.out", "w") as out, open(f"{name}.err", "w") as err:
    child = subprocess.Popen([exe], env=env, stdout=out, stderr=err)
threads = "-"
if when == "starting":
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            status = open(f"/proc/{child.pid}/status").read()
        except FileNotFoundError:
            break
        fields = dict(line.split(":\t", 1) for line in status.splitlines() if ":\t" in line)
        if int(fields.get("SigBlk", "0"), 16) >> (number - 1) & 1:
            threads = fields["Threads"].strip()
            break
else:
    time.sleep(float(when.removeprefix("after ")))
sent = time.monotonic()
child.send_signal(number)
try:
    code = child.wait(timeout=20)
except subprocess.TimeoutExpired:
    child.kill()
    child.wait()
    code = "hung"
print(code, f"{time.monotonic() - sent:.2f}", threads)
EOF
}

cd "$work"

# 1. SIGHUP while the credits wait for a key (the timer runs) and while the
#    process is still starting; SIGINT and SIGTERM while it is starting.
for c in "hup_attract SIGHUP after_1.5 129" "hup_starting SIGHUP starting 129" \
         "int_starting SIGINT starting 130" "term_starting SIGTERM starting 143"; do
  read -r name signame when want <<<"$c"
  rm -f "$name.exit"
  read -r code seconds threads < <(run "$name" "$work/$name.exit" "$signame" "${when/_/ }")
  record=$(cat "$name.exit" 2>/dev/null || true)
  if [ "$code" != "$want" ] || [ "$record" != "$(restored "$want")" ]; then
    echo "FAIL $name: exit code $code, expected $want; exit record '$record'"
    cat "$name.err"
    exit 1
  fi
  echo "ok $name: exit code $code ${seconds} s after $signame (threads when sent: $threads), $record"
done

# 2. A display that takes the connection and never answers: SDL's start
#    waits for it for ever, the signal's end does not.
display=$(python3 -c "import os; print(next(n for n in range(200, 400) if not os.path.exists(f'/tmp/.X11-unix/X{n}')))")
mkdir -p /tmp/.X11-unix
python3 - "/tmp/.X11-unix/X$display" <<'EOF' &
import os, socket, sys
path = sys.argv[1]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(8)
held = []
try:
    while True:
        held.append(server.accept()[0])
finally:
    os.unlink(path)
EOF
silent=$!
trap 'kill $silent 2>/dev/null; rm -f /tmp/.X11-unix/X$display' EXIT
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
for c in "silent_term SIGTERM 143" "silent_hup SIGHUP 129"; do
  read -r name signame want <<<"$c"
  rm -f "$name.exit"
  read -r code seconds _ < <(DISPLAY=":$display" run "$name" "$work/$name.exit" "$signame" "after 0.5")
  lines=$(wc -l <"$name.err")
  if [ "$code" != "$want" ] || [ "$lines" -ne 1 ] || ! grep -q "^paddle13: the orderly end timed out 2 s after $signame\$" "$name.err" ||
     ! python3 -c "import sys; sys.exit(not 1.9 <= float(sys.argv[1]) <= 4.0)" "$seconds"; then
    echo "FAIL $name: exit code $code (expected $want) ${seconds} s after $signame, stderr:"
    cat "$name.err"
    exit 1
  fi
  echo "ok $name: exit code $code ${seconds} s after $signame, $(cat "$name.err")"
done

# 3. The X server goes away under the game (killed, as a session's end
#    does): the game ends the orderly way within a few seconds, its trace
#    whole and under its name, the loss said in one line.
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
xserver=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
gone=":$(tr -d '\n' <"$dir/display")"
rm -f lost.jsonl lost.exit
DISPLAY=$gone PADDLE13_EXIT_REPORT="$work/lost.exit" "$paddle13" --trace "$work/lost.jsonl" >lost.out 2>lost.err &
game=$!
for _ in $(seq 100); do DISPLAY=$gone xdotool search --name '^Paddle13$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
kill -KILL "$xserver"
killed=$SECONDS
for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then
  kill -KILL "$game"
  fail "lost: the game has not ended 10 s after its X server went: $(cat lost.err)"
fi
code=0
wait "$game" || code=$?
rm -rf "$dir"
[ "$code" -eq 1 ] || fail "lost: exit code $code, expected 1: $(cat lost.err)"
[ "$(grep -c 'paddle13' lost.err)" -eq 1 ] && grep -q "^paddle13: the X display's connection is lost; ending the game$" lost.err ||
  fail "lost: stderr says $(cat lost.err)"
tail -1 lost.jsonl | grep -q '"ev":"exit".*"ended_by":"host"' || fail "lost: the trace ends $(tail -c 200 lost.jsonl)"
[ -z "$(find "$work" -name 'lost.jsonl.*')" ] || fail "lost: a temporary is left: $(find "$work" -name 'lost.jsonl.*')"
echo "ok lost: exit code $code $((SECONDS - killed)) s after the X server went, the trace whole, '$(grep paddle13 lost.err)'"

echo "all SDL signal checks passed"

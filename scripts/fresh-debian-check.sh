#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12, as a newcomer runs them: a
# minimal bookworm (debootstrap's minbase with only git, ca-certificates and
# sudo) gets a clone of this checkout's commit in root's home folder, runs the
# play command up to the window's "cannot open a display" (it has no display)
# and then the test command, both exactly as README.md writes them. Needs root
# (debootstrap, chroot, mounts). The base system is kept in
# $PADDLE13_CI_CACHE (default /var/cache/paddle13-ci) between runs; each run
# starts from a fresh copy of it and removes that copy at the end.
# With --commands it only prints the two commands it would run, one a line
# (from $PADDLE13_README when set, for the test of this reading).
#   fresh-debian-check.sh [--commands]
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)

# The first ```sh block under the README's heading "## HEADING", when it is
# a single line: a command over several lines is none.
readme_command() {
  awk -v want="## $1" '
    /^## / { if (inside) exit; under = ($0 == want); next }
    under && !inside && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { lines++; command = $0 }
    END { if (lines == 1) print command }' "${PADDLE13_README:-$checkout/README.md}"
}
play_command=$(readme_command "Play")
test_command=$(readme_command "Run the tests")
[ -n "$play_command" ] && [ -n "$test_command" ] ||
  { echo 'README.md: no one-line command under "## Play" or "## Run the tests"' >&2; exit 1; }
if [ "${1:-}" = --commands ]; then
  printf '%s\n' "$play_command" "$test_command"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then exec sudo "$0" "$@"; fi
cache=${PADDLE13_CI_CACHE:-/var/cache/paddle13-ci}
base=$cache/bookworm-minbase.tar

# The mirror this machine's apt takes SUITE from (one-line or deb822
# sources): the fresh system fetches from where its host is set up to.
apt_mirror() {
  local suite=$1 lists=() stanzas=()
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  compgen -G "/etc/apt/sources.list.d/*.list" >/dev/null && lists+=(/etc/apt/sources.list.d/*.list)
  compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null && stanzas+=(/etc/apt/sources.list.d/*.sources)
  {
    [ ${#lists[@]} -eq 0 ] || awk -v want="$suite" '
      $1 == "deb" { sub(/\[[^]]*\]/, ""); if ($3 == want) { print $2; exit } }' "${lists[@]}"
    [ ${#stanzas[@]} -eq 0 ] || awk -v want="$suite" '
      function stanza_end() {
        if (deb && hit && uri != "" && !found) { print uri; found = 1 }
        deb = hit = 0; uri = ""
      }
      /^[[:space:]]*$/ { stanza_end(); next }
      /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == want) hit = 1 }
      END { stanza_end() }' "${stanzas[@]}"
  } | head -1
}
mirror=$(apt_mirror bookworm)
security=$(apt_mirror bookworm-security)
[ -n "$mirror" ] && [ -n "$security" ] ||
  { echo "no apt source for bookworm and bookworm-security on this machine" >&2; exit 1; }

mkdir -p "$cache"
if [ ! -f "$base" ]; then
  if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
  fi
  echo "+ debootstrap bookworm (minbase, git, ca-certificates, sudo) into $base"
  staging=$(mktemp -d "$cache/debootstrap.XXXXXX")
  debootstrap --variant=minbase --include=git,ca-certificates,sudo bookworm "$staging/root" "$mirror" \
    >"$staging.log" 2>&1 || { tail -n 30 "$staging.log"; exit 1; }
  tar -C "$staging/root" -cf "$base.new" .
  mv "$base.new" "$base"
  rm -rf --one-file-system "$staging" "$staging.log"
fi

work=$(mktemp -d "$cache/run.XXXXXX")
root=$work/root
mounts=(proc sys dev dev/pts dev/shm)
cleanup() {
  local status=$? m i p
  # What the run left running in the chroot (a server, an agent) holds its mounts.
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ]; then kill -KILL "${p#/proc/}" 2>/dev/null || true; fi
  done
  sleep 1
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    m=$root/${mounts[i]}
    if mountpoint -q "$m"; then umount "$m" || umount -l "$m"; fi
  done
  # Never remove what is still mounted: that would reach into the host.
  if grep -q " $root/" /proc/mounts; then
    echo "fresh-debian-check: $root still has mounts; left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mkdir -p "$root"
tar -C "$root" -xf "$base"
# The chroot shares the host's network, and with it the abstract sockets of
# the host's X servers: its own xvfb-run, which takes the first number without
# a lock file in /tmp, starts from 200, above those of the host's tests.
for n in $(seq 99 199); do echo "$$" >"$root/tmp/.X$n-lock"; done
for m in "${mounts[@]}"; do
  [ -d "/$m" ] || continue
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
done
# The host's network as it is: its name servers, and the certificate
# authorities it added locally (a proxy's), without which no TLS connection
# of the system would be trusted.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
node_ca=()
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null
  node_ca=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
fi
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES

# The commit, not the working tree: a clone as a newcomer makes one.
commit=$(git -C "$checkout" rev-parse HEAD)
git clone -q --no-local --no-checkout "$checkout" "$root/root/paddle13"
git -C "$root/root/paddle13" fetch -q "$checkout" HEAD
git -C "$root/root/paddle13" checkout -q --detach FETCH_HEAD
echo "+ fresh Debian 12 at $(git -C "$root/root/paddle13" rev-parse --short HEAD) (checkout at ${commit:0:7})"

# A login's environment, without a display.
in_chroot() {
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${node_ca[@]}" \
    bash -c 'cd /root/paddle13 && bash -euo pipefail -c "$1"' bash "$1"
}

echo "+ $play_command"
started=$SECONDS
status=0
in_chroot "$play_command" >"$work/play.log" 2>&1 || status=$?
tail -n 5 "$work/play.log"
if [ "$status" -eq 0 ] || ! grep -q "cannot open a display" "$work/play.log"; then
  echo "fresh-debian-check: the play command should end with \"cannot open a display\" and a non-zero exit (exit $status)" >&2
  tail -n 40 "$work/play.log" >&2
  exit 1
fi
echo "play command: exit $status with no display, as it should ($((SECONDS - started)) s)"

echo "+ $test_command"
started=$SECONDS
in_chroot "$test_command"
echo "test command: passed ($((SECONDS - started)) s)"

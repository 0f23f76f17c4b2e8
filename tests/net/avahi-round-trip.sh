#!/usr/bin/env bash
# A real DNS-SD round trip against avahi-daemon, run by the test suite:
#   avahi-round-trip.sh TEST_BINARY
# starts the daemon and a system D-Bus inside private network, mount and PID
# namespaces of their own (the machine's network and /run are never
# touched; every daemon ends with the namespace), then runs the binary's
# AvahiRoundTripTest cases there. The namespace has a loopback link and a
# pair of virtual links with private addresses that exist only inside it.
# Exits 77 (skipped) where a tool is missing or namespaces are refused; a
# bounded time-out ends a run that hangs.
set -u
BIN=${1:?usage: avahi-round-trip.sh TEST_BINARY}
skip() { echo "SKIP: $*"; exit 77; }

if [ "${ZV_AVAHI_INSIDE:-}" != 1 ]; then
  for tool in unshare ip dbus-daemon avahi-daemon timeout; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (see scripts/debian-packages.txt)"
  done
  timeout 10 unshare -n -m -p -f --mount-proc true >/dev/null 2>&1 \
    || skip "this machine refuses private network, mount and PID namespaces (unshare -n -m -p)"
  ZV_AVAHI_INSIDE=1 exec timeout -k 5 60 unshare -n -m -p -f --mount-proc "$0" "$@"
fi

# Inside: this shell is the namespace's first process.
set -e
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ip link set lo up
ip link add v0 type veth peer name v1 || skip "virtual links (veth) are not available"
ip addr add 10.77.0.1/24 dev v0
ip addr add 10.77.0.2/24 dev v1
ip link set v0 up
ip link set v1 up
mount -t tmpfs tmpfs /run
mkdir -p /run/dbus /run/avahi-daemon
dbus-daemon --system --fork --nopidfile
cat > "$work/avahi.conf" <<'CONF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=v0
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$work/avahi.conf" >"$work/avahi.log" 2>&1 &
for _ in $(seq 1 100); do
  grep -q "Server startup complete" "$work/avahi.log" && break
  sleep 0.1
done
if ! grep -q "Server startup complete" "$work/avahi.log"; then
  cat "$work/avahi.log"
  echo "avahi-daemon did not start"
  exit 1
fi
set +e
AVAHI_COMPAT_NOWARN=1 ZV_AVAHI_NAMESPACE=10.77.0.1 "$BIN" --gtest_filter='AvahiRoundTripTest.*'
status=$?
[ $status -eq 0 ] || cat "$work/avahi.log"
exit $status

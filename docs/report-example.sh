#!/bin/sh
# Makes docs/report-example.png from two real sessions: chargerctl record on
# two copies of the staged simulated phone while a loop changes the battery and
# charger nodes of each as a charging phone would (each new value written
# beside the node and moved over it), session B charging more slowly and
# running hotter; then chargerctl report of both, and a screenshot of the page
# in headless Chromium. Each session holds 120 samples at 0.25 s (30 s).
#   docs/report-example.sh [BUILD_DIR]        (default build/default)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/default}
chargerctl=$build/tools/chargerctl
work=$(mktemp -d)
trap 'kill $changers 2>/dev/null || true; rm -rf "$work"' EXIT
changers=

# change ROOT STEP_EVERY HEAT: the level rises one percent every STEP_EVERY
# samples, the current tapers off, the cell warms by HEAT tenths per step;
# the charger is unplugged for a while, and the status ends "Full".
change() {
  battery=$1/sys/class/power_supply/battery
  usb=$1/sys/class/power_supply/usb
  put() { printf '%s\n' "$3" > "$1/.$2.new" && mv "$1/.$2.new" "$1/$2"; }
  i=0
  while [ $i -le 120 ]; do
    level=$((86 + i / $2))
    [ $level -gt 100 ] && level=100
    put "$battery" capacity $level
    put "$battery" voltage_now $((4080000 + level * 1200 + (i % 3) * 700))
    online=1
    [ $i -ge 40 ] && [ $i -lt 52 ] && online=0
    put "$usb" online $online
    if [ $online -eq 1 ]; then
      put "$battery" current_now $((2200000 - (level - 86) * 120000 - (i % 4) * 9000))
      put "$battery" status Charging
    else
      put "$battery" current_now -310000
      put "$battery" status Discharging
    fi
    [ $level -eq 100 ] && put "$battery" status Full
    put "$battery" temp $((298 + i * $3 / 40))
    i=$((i + 1))
    sleep 0.25
  done
}

for s in A B; do cp -r "$build/sim/phone" "$work/phone$s"; done
change "$work/phoneA" 8 12 & changers="$changers $!"
change "$work/phoneB" 13 30 & changers="$changers $!"
sleep 0.1  # the first values are in place
"$chargerctl" --root "$work/phoneA" record "$work/A" --interval 0.25 --count 120 &
recordA=$!
"$chargerctl" --root "$work/phoneB" record "$work/B" --interval 0.25 --count 120
wait $recordA
here=$PWD
(cd "$work" && "$here/$chargerctl" report A B -o report.html && "$here/$chargerctl" compare A B)
profile=$(mktemp -d)
sandbox=
[ "$(id -u)" -eq 0 ] && sandbox=--no-sandbox
chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" $sandbox \
  --hide-scrollbars --window-size=1280,1800 --screenshot="$PWD/docs/report-example.png" \
  "file://$work/report.html" 2>/dev/null
rm -rf "$profile"

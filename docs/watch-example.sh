#!/bin/sh
# Makes docs/watch-example.svg from a real run: chargerctl watch --csv on a copy
# of the staged simulated phone while a loop changes its battery nodes as a
# charging phone would (each new value written beside the node and moved over
# it, so no read sees an empty file), then chargerctl plot.
#   docs/watch-example.sh [BUILD_DIR]        (default build/default)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/default}
work=$(mktemp -d)
trap 'kill "$changer" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/sim/phone" "$work/phone"
battery=$work/phone/sys/class/power_supply/battery

put() { printf '%s\n' "$2" > "$battery/.$1.new" && mv "$battery/.$1.new" "$battery/$1"; }
# Level up, voltage up, current tapering off, the cell warming.
(
  i=0
  while [ $i -le 60 ]; do
    put capacity $((78 + i / 5))
    put voltage_now $((4080000 + i * 2400 + (i % 3) * 700))
    put current_now $((2150000 - i * 14000 - (i % 4) * 9000))
    put temp $((298 + i * 6 / 10 - (i % 5) / 3))
    i=$((i + 1))
    sleep 0.5
  done
) &
changer=$!
sleep 0.2  # the first values are in place
"$build/tools/chargerctl" --root "$work/phone" watch capacity vbat ibat batt_temp --csv \
  --interval 0.5 --count 60 > "$work/run.csv"
"$build/tools/chargerctl" plot "$work/run.csv" -o docs/watch-example.svg

#!/usr/bin/env bash
# Takes the README's picture of the demo: runs the engine in a copy of games/demo on a virtual
# 800 x 600 screen, passes the title with Enter, walks a little and saves the screen.
# Usage: tools/screenshot.sh [output.png]   (default docs/screenshot.png; needs `make build`)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/docs/screenshot.png}")"
game="$(mktemp -d)"
trap 'kill "${engine:-}" "${server:-}" 2>/dev/null || true; rm -rf "$game"' EXIT
cp -r "$root/games/demo/." "$game"

# The server picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$game/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do [ -s "$game/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$game/display")" ALSOFT_DRIVERS=null CUBIST_NO_DIALOG=1

(cd "$game" && exec "$root/build/cubist" >"$game/console.txt" 2>&1) &
engine=$!
for _ in $(seq 100); do grep -q "Initialized, first draw" "$game/console.txt" 2>/dev/null && break; sleep 0.1; done
sleep 1
xdotool keydown Return
sleep 0.3
xdotool keyup Return
sleep 1
xdotool keydown Up
sleep 1.2
xdotool keyup Up
sleep 1.5
mkdir -p "$(dirname "$out")"
import -window root "$out"
xdotool key Escape
wait "$engine" || true
echo "wrote $out"

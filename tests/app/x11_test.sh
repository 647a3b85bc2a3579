#!/bin/bash
# SPDX-License-Identifier: MIT
# Under a real X server (Xvfb, started here and stopped again), the window's
# class is the desktop entry's name, so a dock matches the window with the
# entry's icon and StartupWMClass: one icon, not two.
# usage: x11_test.sh <pelgrin>
program=$1
work=$(mktemp -d)
xvfb= window=
stop() {
    [ -n "$window" ] && kill "$window" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT

# Xvfb writes the number of the display it found free.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")
# The window on that server, whatever platform the other tests run on.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime "$program" 2>"$work/pelgrin.log" &
window=$!

id=
for _ in $(seq 100); do
    id=$(xwininfo -root -tree 2>/dev/null | awk '/"pelgrin Ver1.3": \(/ {print $1; exit}')
    [ -n "$id" ] && break
    sleep 0.1
done
[ -n "$id" ] || { echo "no window appeared:"; cat "$work/pelgrin.log"; exit 1; }
class=$(xprop -id "$id" WM_CLASS)
expected='WM_CLASS(STRING) = "pelgrin", "org.pelgrin.pelgrin"'
[ "$class" = "$expected" ] || { echo "$class, not $expected"; exit 1; }

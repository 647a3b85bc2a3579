#!/bin/sh
# SPDX-License-Identifier: MIT
# Without a display, `tools/build.sh window` says so and ends before it installs,
# configures or builds anything: its standard output stays empty.
# usage: window_command_test.sh <tools/build.sh>
err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" window 2>"$err")
status=$?
expected="No display: set DISPLAY (X11) or WAYLAND_DISPLAY to open the pelgrin window."
[ "$status" -eq 1 ] || { echo "status $status, not 1"; exit 1; }
[ -z "$out" ] || { echo "it did more first:"; echo "$out"; exit 1; }
[ "$(cat "$err")" = "$expected" ] || { echo "it said:"; cat "$err"; exit 1; }

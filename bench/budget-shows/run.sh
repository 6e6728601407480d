#!/usr/bin/env bash
# Peak resident memory and wall time of the costly tiny shows (made by
# make-budget-shows), for `sldtool render` of the slide each is about and
# for the player showing it (start, the slide change, End), side by side
# for two builds: before and after a change.
#   bench/budget-shows/run.sh BEFORE_BIN AFTER_BIN [SECONDS]
# Each BIN holds sldtool and sldplay (AFTER_BIN also make-budget-shows).
# A run still going after SECONDS (default 150) is killed and shown as
# ">SECONDS"; its memory is what it had reached by then.
set -euo pipefail
before="$(cd "$1" && pwd)"
after="$(cd "$2" && pwd)"
cap="${3:-150}"
work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

QT_QPA_PLATFORM=offscreen "$after/make-budget-shows" "$work/shows" 2>/dev/null
# A display of our own: Xvfb picks a free number and writes it.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 number <"$work/display"
export DISPLAY=":$number"

# "RSS MB / wall s" of the command, from GNU time's report in $1.
figures() {
  local rss wall status
  rss=$(awk -F': ' '/Maximum resident set size/ {print int($2 / 1024)}' "$1")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$1" |
         awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')
  status=$(awk -F': ' '/Exit status/ {print $2}' "$1")
  if grep -q "terminated by signal 9\|exit status 137" "$1"; then wall=">$cap"; fi
  printf '%s MB / %s s%s' "$rss" "$wall" "$([ "$status" = 0 ] || [ "$wall" = ">$cap" ] || echo " (exit $status)")"
}

render() {  # bin show slide
  # --foreground: timeout kills the command alone and reaps it, so that
  # its memory reaches time's report.
  /usr/bin/time -v -o "$work/time" timeout --foreground -s KILL "$cap" "$1/sldtool" render "$2" --slide "$3" \
    -o "$work/slide.png" >/dev/null 2>&1 || true
  figures "$work/time"
}

fullscreen() {  # pid: has it a visible window of the screen's width?
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -qx 'WIDTH=1280' && return 0
  done
  return 1
}

player() {  # bin show slide
  local exe="$work/player" tpid ppid=""
  "$1/sldtool" bundle "$2" -o "$exe" --player "$1/sldplay" >/dev/null
  /usr/bin/time -v -o "$work/time" timeout --foreground -s KILL "$cap" "$exe" >/dev/null 2>&1 &
  tpid=$!
  # Keys wait in the queue behind the slide being composed: Next as often
  # as the slide is past the first, then End.
  for _ in $(seq 1 $((cap * 10))); do
    kill -0 "$tpid" 2>/dev/null || break
    [ -n "$ppid" ] || ppid=$(pgrep -P "$(pgrep -P "$tpid" | head -1)" 2>/dev/null | head -1 || true)
    # The player's window covers the screen (the wait form before it does not).
    if [ -n "$ppid" ] && fullscreen "$ppid"; then
      for _ in $(seq 2 "$3"); do xdotool mousemove 640 512 key d; done
      xdotool mousemove 640 512 key k
      break
    fi
    sleep 0.1
  done
  # The damaged-slide message waits for Enter before End is taken.
  for _ in 1 2 3; do sleep 0.5; kill -0 "$tpid" 2>/dev/null || break; xdotool key Return k 2>/dev/null || true; done
  wait "$tpid" || true
  figures "$work/time"
}

printf '%-30s | %-24s | %-24s | %-24s | %-24s\n' "show (payload bytes)" "render before" "render after" \
  "player before" "player after"
while read -r name slide; do
  show="$work/shows/$name.sld"
  printf '%-30s | %-24s | %-24s | %-24s | %-24s\n' "$name ($(stat -c %s "$show"))" \
    "$(render "$before" "$show" "$slide")" "$(render "$after" "$show" "$slide")" \
    "$(player "$before" "$show" "$slide")" "$(player "$after" "$show" "$slide")"
done <"$work/shows/list"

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
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY="$display"

# "RSS MB / wall s" of the command, from GNU time's report in $1.
figures() {
  local rss wall status
  rss=$(awk -F': ' '/Maximum resident set size/ {print int($2 / 1024)}' "$1")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$1" |
         awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')
  status=$(awk -F': ' '/Exit status/ {print $2}' "$1")
  if grep -q "terminated by signal 9" "$1"; then wall=">$cap"; fi
  printf '%s MB / %s s%s' "$rss" "$wall" "$([ "$status" = 0 ] || [ "$wall" = ">$cap" ] || echo " (exit $status)")"
}

render() {  # bin show slide
  /usr/bin/time -v -o "$work/time" timeout -s KILL "$cap" "$1/sldtool" render "$2" --slide "$3" \
    -o "$work/slide.png" >/dev/null 2>&1 || true
  figures "$work/time"
}

player() {  # bin show slide
  local exe="$work/player" tpid ppid=""
  "$1/sldtool" bundle "$2" -o "$exe" --player "$1/sldplay" >/dev/null
  /usr/bin/time -v -o "$work/time" timeout -s KILL "$cap" "$exe" >/dev/null 2>&1 &
  tpid=$!
  # Keys wait in the queue behind the slide being composed: Next as often
  # as the slide is past the first, then End.
  for _ in $(seq 1 $((cap * 10))); do
    kill -0 "$tpid" 2>/dev/null || break
    [ -n "$ppid" ] || ppid=$(pgrep -P "$(pgrep -P "$tpid" | head -1)" 2>/dev/null | head -1 || true)
    if [ -n "$ppid" ] && xdotool search --onlyvisible --pid "$ppid" >/dev/null 2>&1; then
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

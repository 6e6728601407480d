#!/usr/bin/env bash
# Soak test, outside the normal suite: builds the player in build-soak/,
# makes the show of the shape in use (43 parts, 20 clips, make-shaped-show)
# carried by sldplay, runs it on Xvfb (1280 x 1024, no window manager) and
# drives it with xdotool through one full pass (Ctrl+F5 to every slide in
# turn, and Next on it, which starts a waiting clip) and then random Next, Back (Backspace), Home, End, Ctrl+F5 with a
# typed number, and Auto toggles, whose timer ticks meanwhile, up to the
# given number of slide changes. Resident memory (VmRSS) is sampled at the
# start, after the full pass and every 100 changes. Fails when the player
# ends early or stops answering (at the end, End and Home must show the last
# slide and slide 1 as it was at the start), when End leaves anything in its
# TMPDIR, or when the memory at the end lies more than 10 % above the level
# after the full pass (both taken on slide 1 with auto mode off).
#   ./soak.sh [CHANGES [SEED]]     1000 changes unless given; a random seed
set -euo pipefail
cd "$(dirname "$0")"

changes=${1:-1000}
seed=${2:-$RANDOM}
limit_percent=10
delay=0.25          # after each command, so a transition gets under way
screen_w=1280
screen_h=1024

if [ "${SOAK_DRIVE:-}" != 1 ]; then
  source scripts/deps.sh
  sld_install_deps
  build=build-soak
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" -j"$(nproc)" --target sldplay make-shaped-show
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$build/bin/make-shaped-show" "$build/bin/sldplay" "$work/shaped-show" "$work/shaped.payload" 2>/dev/null
  echo "soak: $changes slide changes, seed $seed"
  SOAK_DRIVE=1 SOAK_WORK="$work" xvfb-run -a -s "-screen 0 ${screen_w}x${screen_h}x24" \
    bash "$0" "$changes" "$seed"
  exit $?
fi

# ---------------------------------------------------------------- on Xvfb
work=$SOAK_WORK
RANDOM=$seed
mkdir -p "$work/tmp" "$work/xdg"
chmod 700 "$work/xdg"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=xcb
set -m   # the player is a job of its own, with the default signal actions

# The button panel: 420 x 27, flush right, 2 pixels above the bottom; its
# buttons at y 1..25, Auto at x 81, Back 158, Next 235, End 312 (75 wide).
panel_x=$((screen_w - 420))
button_y=$((screen_h - 2 - 27 + 13))
auto_x=$((panel_x + 81 + 37))
next_x=$((panel_x + 235 + 37))
end_x=$((panel_x + 312 + 37))

"$work/shaped-show" >"$work/player.log" 2>&1 &
pid=$!

fail() {
  echo "soak: FAILED: $*" >&2
  kill "$pid" 2>/dev/null || true
  tail -20 "$work/player.log" >&2 || true
  exit 1
}
alive() { kill -0 "$pid" 2>/dev/null || fail "the player ended after $done_changes changes"; }
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
click() { xdotool mousemove "$1" "$2" click 1; }
# Without a window manager the keyboard follows the pointer; the middle of
# the screen lies on the player's window and on its centred dialogs.
key() { xdotool mousemove $((screen_w / 2)) $((screen_h / 2)) key "$@"; }
# Waits until the screen above the button panel stays the same across a
# third of a second (the transition has ended), at most 15 s; leaves it in
# $work/screen.
settle() {
  local i bytes=$((screen_w * 3 * (screen_h - 30)))
  sleep 0.5
  rm -f "$work/screen"
  for i in $(seq 50); do
    import -window root -depth 8 rgb:- | head -c "$bytes" >"$work/screen.new"
    if [ -f "$work/screen" ] && cmp -s "$work/screen.new" "$work/screen"; then return 0; fi
    mv "$work/screen.new" "$work/screen"
    sleep 0.3
  done
  return 1
}
# Waits up to 5 s for the number of the player's visible windows to be $1.
await_windows() {
  local i
  for i in $(seq 50); do
    [ "$(windows)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

done_changes=0
auto=0
gotos=0 nexts=0 backs=0 homes=0 ends=0 toggles=0

# Ctrl+F5, the number typed over the selected one, Enter.
goto() {
  key ctrl+F5
  await_windows 2 || fail "Ctrl+F5 opened no dialog"
  key ctrl+a
  xdotool type --delay 20 "$1"
  key Return
  await_windows 1 || fail "the go-to-slide dialog did not close"
  gotos=$((gotos + 1))
}

for i in $(seq 150); do
  [ "$(windows)" -ge 1 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the player did not start"
  sleep 0.2
done
[ "$(windows)" -ge 1 ] || fail "the player showed no window"
sleep 1
settle || fail "slide 1 did not settle"
cp "$work/screen" "$work/slide-1-start"
alive
rss_start=$(rss)
printf 'soak: %-28s %8d kB\n' "start (slide 1)" "$rss_start"

# One full pass: every slide shown once, in order, and Next pressed on it,
# which starts the slide's clip if it waits (else shows the next slide), so
# that every clip has played once too.
slides=42
started=$(date +%s)
for n in $(seq 1 "$slides"); do
  goto "$n"
  sleep "$delay"
  click "$next_x" "$button_y"
  nexts=$((nexts + 1))
  sleep "$delay"
  done_changes=$((done_changes + 2))
done
alive
key Home
done_changes=$((done_changes + 1))
sleep 3
rss_pass=$(rss)
printf 'soak: %-28s %8d kB\n' "after the full pass" "$rss_pass"

while [ "$done_changes" -lt "$changes" ]; do
  r=$((RANDOM % 100))
  if [ "$r" -lt 3 ]; then
    # Auto is only ever switched by a click on the toggle; not a change.
    click "$auto_x" "$button_y"
    auto=$((1 - auto))
    toggles=$((toggles + 1))
    sleep "$delay"
    continue
  fi
  if [ "$r" -lt 45 ]; then
    click "$next_x" "$button_y"; nexts=$((nexts + 1))
  elif [ "$r" -lt 62 ]; then
    key BackSpace; backs=$((backs + 1))
  elif [ "$r" -lt 72 ]; then
    key Home; homes=$((homes + 1))
  elif [ "$r" -lt 82 ]; then
    key End; ends=$((ends + 1))
  else
    goto $((RANDOM % slides + 1))
  fi
  sleep "$delay"
  done_changes=$((done_changes + 1))
  if [ $((done_changes % 100)) -eq 0 ]; then
    alive
    printf 'soak: %-28s %8d kB\n' "after $done_changes changes" "$(rss)"
  fi
done

alive
[ "$auto" = 1 ] && click "$auto_x" "$button_y"
# The player still answers: End shows another slide, and Home slide 1 again
# as it was at the start.
key End
settle || fail "the last slide did not settle"
cp "$work/screen" "$work/slide-last"
key Home
settle || fail "slide 1 did not settle"
cmp -s "$work/screen" "$work/slide-last" && fail "End and Home show the same screen"
cmp -s "$work/screen" "$work/slide-1-start" || fail "slide 1 looks different from the start"
sleep 2
alive
rss_end=$(rss)
elapsed=$(( $(date +%s) - started ))
printf 'soak: %-28s %8d kB\n' "end (slide 1)" "$rss_end"
echo "soak: $done_changes changes in ${elapsed} s: $nexts Next, $backs Back, $homes Home, $ends End," \
     "$gotos Ctrl+F5, $toggles Auto toggles (the full pass included)"

# The show ends with the End button; the clip's private directory goes too.
click "$end_x" "$button_y"
for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "End did not end the player"
wait "$pid" || fail "the player ended with status $?"
left=$(find "$TMPDIR" -mindepth 1 | head -5)
[ -z "$left" ] || fail "left in TMPDIR: $left"

growth=$(awk -v a="$rss_pass" -v b="$rss_end" 'BEGIN { printf "%.1f", (b - a) * 100 / a }')
echo "soak: memory at the end ${growth} % against the full pass (limit ${limit_percent} %)"
awk -v g="$growth" -v l="$limit_percent" 'BEGIN { exit !(g <= l) }' ||
  fail "resident memory grew by ${growth} %"
echo "soak: passed"

#!/usr/bin/env bash
# Unpacks the configurator's package into a clean root and starts it from
# there on a virtual X server with a window manager; the main window must
# appear with its title and frame, and a screenshot of it must show a drawn
# window (neither blank nor one colour), also in the title area.
#   main_window_check.sh DEBS [SCREENSHOT.png]
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop or ImageMagick is missing.
set -euo pipefail
debs=$1
shot=${2:-$debs/main_window.png}
title="Конфигуратор ЗЕЛТ"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop import convert; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/install-deps installs it)"; exit 77; }
done
deb=$(ls "$debs"/zelt-configurator_*.deb 2>/dev/null) || fail "no zelt-configurator package in $debs"

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$work/root"
# A home of its own: the profile and the port mapping start empty.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# The server picks a free display and writes its number to fd 3.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

"$work/root/usr/bin/zelt-configurator" >"$work/app.log" 2>&1 &
pids+=($!)
window=$(timeout 60 xdotool search --sync --onlyvisible --name "$title" | head -n1) ||
  fail "no window titled '$title' appeared: $(cat "$work/app.log")"

# Desktops match the window with the menu entry through its WM_CLASS class.
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/ru.zelt.configurator.desktop")
[ -n "$wm_class" ] && [ "$wm_class" = "$entry_class" ] ||
  fail "the window's WM_CLASS class '$wm_class' is not the desktop entry's StartupWMClass '$entry_class'"

# The window manager's frame: a title bar above the window.
top=0
for _ in $(seq 300); do
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')
  top=$(cut -d, -f3 <<<"$extents" | tr -d ' ')
  [ -n "$top" ] && [ "$top" -gt 0 ] && break
  sleep 0.1
done
[ -n "$top" ] && [ "$top" -gt 0 ] || fail "the window got no title bar (frame extents '$extents')"

eval "$(xdotool getwindowgeometry --shell "$window")" # X Y WIDTH HEIGHT of the client area
[ "$WIDTH" -ge 400 ] && [ "$HEIGHT" -ge 300 ] || fail "the main window is only ${WIDTH}x${HEIGHT}"

# Painting follows mapping; look until the window shows its contents.
colours=0
for _ in $(seq 60); do
  import -window root "$work/shot.png"
  colours=$(convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format %k info:)
  [ "$colours" -ge 64 ] && break
  sleep 0.5
done
cp "$work/shot.png" "$shot"
[ "$colours" -ge 64 ] || fail "the window shows only $colours colours (screenshot $shot)"
title_colours=$(convert "$work/shot.png" -crop "${WIDTH}x${top}+${X}+$((Y - top))" +repage -format %k info:)
[ "$title_colours" -ge 4 ] || fail "the title bar shows only $title_colours colours (screenshot $shot)"
echo "main window ${WIDTH}x${HEIGHT} at $X,$Y with a ${top}-pixel title bar, $colours colours; screenshot $shot"

#!/usr/bin/env bash
# Runs the example Qt video client under Xvfb and drives it with real
# clicks: a tile of the home grid opens the detail page, "Play" opens the
# player. Checks the delivered events, then quits with Ctrl+Q.
# Usage: video_client_test.sh <qt-video-client>
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/x_session.sh"

start_display
mkdir -p "$work_dir/config"
XDG_CONFIG_HOME="$work_dir/config" QT_QPA_PLATFORM=xcb "$1" --events "$events" >"$work_dir/program.log" 2>&1 &
program=$!

wait_for 30 "ids('zr_appin', 'zr_window_name') == ['main'] and ids('zr_pgin', 'zr_pgid') == ['home']" ||
  fail "no app in and home page"
# Four columns of 180x120 tiles, 10 pixels apart, in an 800x600 window:
# rows start at 10, 140, 270, 400 and 530, so five rows of six are in view.
wait_for 10 "len(ids('zr_imp')) == 20 and set(ids('zr_imp')) == {'tile'}" || fail "not 20 tiles in view"

click '^Video client$' 100 70   # the first tile
wait_for 10 "ids('zr_clck') == ['tile'] and ids('zr_clck', 'zr_pgid') == ['home']" ||
  fail "the tile click was not reported with its page"
wait_for 10 "ids('zr_pgout', 'zr_pgid') == ['home'] and ids('zr_pgin', 'zr_pgid') == ['home', 'detail']" ||
  fail "no page change to detail"

click '^Video client$' 80 40    # Play
wait_for 10 "ids('zr_clck') == ['tile', 'play'] and ids('zr_clck', 'zr_pgid')[1] == 'detail'" ||
  fail "the play click was not reported on the detail page"
wait_for 10 "ids('zr_pgin', 'zr_pgid') == ['home', 'detail', 'player'] and 'related' in ids('zr_imp')" ||
  fail "no player page with its related videos"
/usr/bin/python3 "$script_dir/events_hold.py" "$events" \
  "[e['params']['zr_pgstp'] for e in events if e['event'] == 'zr_pgin'] == ['1', '2', '3']" ||
  fail "page steps are not 1, 2, 3"

press '^Video client$' ctrl+q
exits_normally "$program" "the client"
/usr/bin/python3 "$script_dir/events_hold.py" "$events" "ids('zr_appout', 'zr_window_name') == ['main']" ||
  fail "no app out at quit"
echo "the video client delivered what it was driven to"

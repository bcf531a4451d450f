#!/usr/bin/env bash
# Loads the generic plugin into Debian's own Qt Designer under Xvfb: its
# windows give page and impression events for their visible widgets (ids
# from objectNames), the program runs on, quits on Ctrl+Q and exits with 0.
# Prints the scan and GUI-thread costs the plugin measured at quit.
# Usage: designer_test.sh <qt plugin dir>. TALLYHAWK_QT_PRELOAD, when set,
# is preloaded (the sanitizer runtimes the plugin was built with).
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/x_session.sh"

designer=/usr/lib/qt6/bin/designer
[ -x "$designer" ] || fail "$designer is missing (qt6-tools-dev-tools)"
start_display
events="$work_dir/events.jsonl"

mkdir -p "$work_dir/config"
(
  export XDG_CONFIG_HOME="$work_dir/config" QT_PLUGIN_PATH="$1" QT_QPA_GENERIC_PLUGINS=tallyhawk
  export QT_QPA_PLATFORM=xcb TALLYHAWK_QT_OUTPUT="$events" TALLYHAWK_QT_IDS=objectName
  export TALLYHAWK_QT_MAIN_WINDOWS=MDIWindow TALLYHAWK_QT_MEASURE=20
  # The program is not ours: its own leaks at exit are not this test's.
  export ASAN_OPTIONS=detect_leaks=0 LD_PRELOAD="${TALLYHAWK_QT_PRELOAD:-}"
  exec "$designer"
) >"$work_dir/program.log" 2>&1 &
program=$!

wait_for 60 "'NewForm' in ids('zr_pgin', 'zr_pgid') and 'MDIWindow' in ids('zr_pgin', 'zr_pgid')" ||
  fail "no page in for designer's windows"
wait_for 10 "ids('zr_appin', 'zr_window_name') == ['MDIWindow']" || fail "no app in for the main window"
wait_for 10 "'fileToolBar' in ids('zr_imp') and 'sizeComboBox' in ids('zr_imp')" ||
  fail "no impressions of visible widgets"

wait_for 30 "stats is not None and stats['visible_windows'] >= 2" || fail "no scan measurements"
press 'New Form' Escape
wait_for 20 "'NewForm' in ids('zr_pgout', 'zr_pgid')" || fail "closing the New Form dialog gave no page out"
kill -0 "$program" 2>/dev/null || fail "designer is gone after the dialog closed"

press '^Qt Designer$' ctrl+q
exits_normally "$program" "designer"

/usr/bin/python3 "$script_dir/events_hold.py" "$events" "ids('zr_appout', 'zr_window_name') == ['MDIWindow']" ||
  fail "no app out at quit"
/usr/bin/python3 "$script_dir/events_hold.py" "$events" "costs is not None" || fail "no costs at quit"
/usr/bin/python3 - "$events" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
stats = [l["stats"] for l in lines if "stats" in l][-1]
costs = [l["costs"] for l in lines if "costs" in l][-1]
print("designer: %d widgets, %d windows; scan median %.3f ms (min %.3f, max %.3f); "
      "GUI thread: %d host events %.3f ms, %d timer runs %.3f ms (longest %.3f ms)" % (
    stats["widgets"], stats["visible_windows"], stats["scan_ns_median"] / 1e6,
    stats["scan_ns_min"] / 1e6, stats["scan_ns_max"] / 1e6, costs["host_events"],
    costs["host_event_ns"] / 1e6, costs["timer_runs"], costs["timer_ns"] / 1e6,
    costs["longest_timer_ns"] / 1e6))
PY
echo "designer ran with the plugin and exited normally"

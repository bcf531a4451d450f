#!/usr/bin/env bash
# Loads the generic plugin into Debian's own Qt Designer under Xvfb: its
# windows give page and impression events for their visible widgets (ids
# from objectNames), the program runs on, quits on Ctrl+Q and exits with 0.
# Prints the scan and GUI-thread costs the plugin measured at quit.
# Usage: designer_test.sh <qt plugin dir>.
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/x_session.sh"

need_program /usr/lib/qt6/bin/designer
start_display

run_with_plugin "$1" MDIWindow /usr/lib/qt6/bin/designer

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
print_costs designer
echo "designer ran with the plugin and exited normally"

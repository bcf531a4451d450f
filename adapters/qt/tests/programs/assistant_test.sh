#!/usr/bin/env bash
# Loads the generic plugin into Debian's own Qt Assistant under Xvfb. The
# program shows its main window before its event loop runs; the window is
# picked up all the same and gives page and impression events for its
# visible widgets. The program quits on Ctrl+Q and exits with 0.
# Usage: assistant_test.sh <qt plugin dir>.
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
. "$script_dir/x_session.sh"

need_program /usr/lib/qt6/bin/assistant
start_display

run_with_plugin "$1" MainWindow /usr/lib/qt6/bin/assistant

wait_for 60 "ids('zr_pgin', 'zr_pgid') == ['MainWindow'] and ids('zr_appin', 'zr_window_name') == ['MainWindow']" ||
  fail "no page in and app in for the main window"
wait_for 10 "'NavigationToolBar' in ids('zr_imp') and 'ContentWindow' in ids('zr_imp')" ||
  fail "no impressions of visible widgets"
wait_for 30 "stats is not None and stats['visible_windows'] >= 1" || fail "no scan measurements"

press 'Qt Assistant' ctrl+q
exits_normally "$program" "assistant"
/usr/bin/python3 "$script_dir/events_hold.py" "$events" "ids('zr_appout', 'zr_window_name') == ['MainWindow']" ||
  fail "no app out at quit"
/usr/bin/python3 "$script_dir/events_hold.py" "$events" "costs is not None" || fail "no costs at quit"
print_costs assistant
echo "assistant ran with the plugin and exited normally"

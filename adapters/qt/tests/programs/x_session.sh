# Shared by the scripts that run real Qt programs: a private Xvfb display,
# waiting for lines in the event file, and keys sent to a window.
# Source it; start_display sets DISPLAY and $events (the event file), and
# the display goes on exit.

work_dir=$(mktemp -d)
xvfb_pid=""

cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work_dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work_dir/program.log" ]; then tail -20 "$work_dir/program.log" >&2; fi
  if [ -n "${events:-}" ] && [ -f "$events" ]; then
    /usr/bin/python3 "$script_dir/events_hold.py" "$events" \
      "print('\\n'.join(e['event'] + ' ' + e['params'].get('zr_pgid', '') + ' ' + e['params'].get('zr_eid', '') for e in events)) or True" >&2 || true
  fi
  exit 1
}

start_display() {
  exec 3>"$work_dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work_dir/display" ] && break
    sleep 0.1
  done
  [ -s "$work_dir/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work_dir/display")"
  events="$work_dir/events.jsonl"
}

# need_program <path> - fails unless the Debian program is installed.
need_program() {
  [ -x "$1" ] || fail "$1 is missing (qt6-tools-dev-tools)"
}

# wait_for <seconds> <python expression over the list `events`> - polls the
# JSON lines file until the expression holds.
wait_for() {
  local seconds=$1 condition=$2
  for _ in $(seq $((seconds * 10))); do
    if /usr/bin/python3 "$script_dir/events_hold.py" "$events" "$condition"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# press <window name regex> <keys...> - focuses the visible window and types.
press() {
  local name=$1
  shift
  local window
  window=$(xdotool search --onlyvisible --name "$name" | head -1)
  [ -n "$window" ] || fail "no visible window named $name"
  xdotool windowfocus --sync "$window" key --clearmodifiers "$@"
}

# click <window name regex> <x> <y> - a left click at a point of the window.
click() {
  local window
  window=$(xdotool search --onlyvisible --name "$1" | head -1)
  [ -n "$window" ] || fail "no visible window named $1"
  xdotool mousemove --sync --window "$window" "$2" "$3" click 1
}

# exits_normally <pid> <name> - waits (bounded) for the program to end and
# fails unless it ended by itself with status 0.
exits_normally() {
  local pid=$1 name=$2 status=0
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$name did not quit"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name exited with $status"
}

# run_with_plugin <qt plugin dir> <main window names> <program...> - starts
# the program in the background with the generic plugin, events to
# $events, ids from objectNames and 20 scans measured; sets $program.
# TALLYHAWK_QT_PRELOAD, when set, is preloaded (the sanitizer runtimes the
# plugin was built with); the program is not ours, so its own leaks at exit
# are not looked for.
run_with_plugin() {
  local plugins=$1 mains=$2
  shift 2
  mkdir -p "$work_dir/config"
  (
    export XDG_CONFIG_HOME="$work_dir/config" QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=tallyhawk
    export QT_QPA_PLATFORM=xcb TALLYHAWK_QT_OUTPUT="$events" TALLYHAWK_QT_IDS=objectName
    export TALLYHAWK_QT_MAIN_WINDOWS="$mains" TALLYHAWK_QT_MEASURE=20
    export ASAN_OPTIONS=detect_leaks=0 LD_PRELOAD="${TALLYHAWK_QT_PRELOAD:-}"
    exec "$@"
  ) >"$work_dir/program.log" 2>&1 &
  program=$!
}

# print_costs <name> - the plugin's scan and GUI-thread measurements.
print_costs() {
  /usr/bin/python3 - "$events" "$1" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
stats = [l["stats"] for l in lines if "stats" in l][-1]
costs = [l["costs"] for l in lines if "costs" in l][-1]
print("%s: %d widgets, %d windows; scan median %.3f ms (min %.3f, max %.3f); "
      "GUI thread: %d host events %.3f ms, %d timer runs %.3f ms (longest %.3f ms)" % (
    sys.argv[2], stats["widgets"], stats["visible_windows"], stats["scan_ns_median"] / 1e6,
    stats["scan_ns_min"] / 1e6, stats["scan_ns_max"] / 1e6, costs["host_events"],
    costs["host_event_ns"] / 1e6, costs["timer_runs"], costs["timer_ns"] / 1e6,
    costs["longest_timer_ns"] / 1e6))
PY
}

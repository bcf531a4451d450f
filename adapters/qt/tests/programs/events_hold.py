"""Exit 0 when a Python expression holds over the events of a JSON lines file.

Usage: events_hold.py FILE EXPRESSION. The expression sees `events` (the
event lines as dicts with "event" and "params"), `stats` and `costs` (the
last such line's object, or None) and the helper `ids(name, key)`.
"""
import json
import sys


def main():
    path, condition = sys.argv[1], sys.argv[2]
    events, stats, costs = [], None, None
    try:
        with open(path, encoding="utf-8") as lines:
            for line in lines:
                if not line.endswith("\n"):
                    break  # a line still being written
                record = json.loads(line)
                if "stats" in record:
                    stats = record["stats"]
                elif "costs" in record:
                    costs = record["costs"]
                else:
                    events.append(record)
    except FileNotFoundError:
        return 1

    def ids(name, key="zr_eid"):
        return [e["params"].get(key, "") for e in events if e["event"] == name]

    return 0 if eval(condition, {"events": events, "stats": stats, "costs": costs, "ids": ids}) else 1


if __name__ == "__main__":
    sys.exit(main())

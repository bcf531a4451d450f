"""Prints the host-report benchmarks' medians per event and their goal ratios."""
import json
import sys

HOSTS = ("BM_HostReport_wifi", "BM_HostReport_wired", "BM_HostReport_nobus", "BM_HostReport_silent")
FLOOR = "BM_HostReportFloor"
NAIVE = "BM_NaiveComposeFloor"
# The floors' work without the host's own side (comparisons, not goals).
MODULE_ONLY = ("BM_HostReportFloorNoHostSide", "BM_NaiveComposeFloorNoHostSide")
# The floor plus the one stat per event that an executable without a version note costs.
WITH_STAT = ("BM_HostReportFloorWithStat",)


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        name = b["run_name"].split("/")[0]
        if b.get("error_occurred"):
            out[name] = {"error": b.get("error_message", "error")}
        elif b.get("aggregate_name", "median") == "median" and "s_per_event" in b:
            out[name] = {"us": b["s_per_event"] * 1e6, "rss": b.get("peak_rss_MiB", 0.0)}
    return out


def main():
    m = medians(sys.argv[1])
    print(f"{'benchmark':32s} {'us/event':>10s} {'peak RSS MiB':>13s}")
    for name in HOSTS + (FLOOR, NAIVE) + MODULE_ONLY + WITH_STAT:
        row = m.get(name, {"error": "not run"})
        if "error" in row:
            print(f"{name:32s} skipped: {row['error']}")
        else:
            print(f"{name:32s} {row['us']:10.2f} {row['rss']:13.1f}")
    floor, naive = m.get(FLOOR, {}).get("us"), m.get(NAIVE, {}).get("us")
    print("goals:")
    for name in HOSTS:
        us = m.get(name, {}).get("us")
        if us is None or floor is None or naive is None:
            continue
        over_floor, under_naive = us / floor, naive / us
        rss = m[name]["rss"]
        print(f"  {name:22s} / floor {over_floor:6.2f} (<= 1.5 {'ok' if over_floor <= 1.5 else 'MISSED'})"
              f"   naive / it {under_naive:5.2f} (>= 4 {'ok' if under_naive >= 4 else 'MISSED'})"
              f"   peak RSS {rss:7.1f} MiB (<= 256 {'ok' if rss <= 256 else 'MISSED'})")


if __name__ == "__main__":
    main()

"""Prints the benchmark medians and the goal ratios from a results file."""
import json
import sys


MEMORY_COUNTERS = ("rss_100k_MiB", "rss_1M_MiB", "rss_growth_MiB")
INTERLEAVED_COUNTERS = ("steady_ratio", "first_ratio")
KNOWN_COUNTERS = ("steady_known_ratio", "first_known_ratio")
BURST_COUNTERS = ("peak_rss_MiB", "bytes_per_queued_event")


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    memory = {}
    burst = {}
    interleaved = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            out[b["run_name"]] = b["real_time"] * scale
            if all(c in b for c in INTERLEAVED_COUNTERS):
                size = b["run_name"].split("/")[1]
                interleaved[size] = {c: b[c] for c in INTERLEAVED_COUNTERS + KNOWN_COUNTERS if c in b}
        if all(c in b for c in MEMORY_COUNTERS):
            memory = {c: b[c] for c in MEMORY_COUNTERS}
        if all(c in b for c in BURST_COUNTERS):
            burst = {c: b[c] for c in BURST_COUNTERS}
    return data.get("context", {}), out, memory, burst, interleaved


def ratio(m, a, b):
    if a in m and b in m and m[b] > 0:
        return m[a] / m[b]
    return float("nan")


def main():
    context, m, memory, burst, interleaved = medians(sys.argv[1])
    print(f"cores: {context.get('num_cpus', '?')}  (median real time, ns)")
    for name in sorted(m):
        print(f"  {name:40s} {m[name]:14.1f}")
    goals = [
        ("BM_HostElementEvent/40 / BM_PostFloor/40", ratio(m, "BM_HostElementEvent/40", "BM_PostFloor/40"), 2.0),
        ("BM_HostElementEvent/40 (us)", m.get("BM_HostElementEvent/40", float("nan")) / 1e3, 3.0),
        ("BM_ComposeDeliver/0 / BM_ComposeFloor/0", ratio(m, "BM_ComposeDeliver/0", "BM_ComposeFloor/0"), 1.5),
        ("BM_ComposeDeliver/1 / BM_ComposeFloor/1", ratio(m, "BM_ComposeDeliver/1", "BM_ComposeFloor/1"), 1.5),
        ("BM_ComposeDeliver/2 / BM_ComposeFloor/2", ratio(m, "BM_ComposeDeliver/2", "BM_ComposeFloor/2"), 1.5),
        ("BM_Rescan/50000 / BM_Rescan/10000", ratio(m, "BM_Rescan/50000", "BM_Rescan/10000"), 6.5),
        ("BM_Rescan/10000 / BM_RescanSteady/10000", ratio(m, "BM_Rescan/10000", "BM_RescanSteady/10000"), 3.0),
        ("BM_SettingsFlush/8000 / BM_SettingsFlush/1000", ratio(m, "BM_SettingsFlush/8000", "BM_SettingsFlush/1000"), 10.0),
        ("BM_SettingsFirstRead/8000 / BM_SettingsFirstRead/1000",
         ratio(m, "BM_SettingsFirstRead/8000", "BM_SettingsFirstRead/1000"), 10.0),
    ]
    for n in ("10000", "50000"):
        floor = "BM_HostWalkFloor/" + n
        goals.append((f"BM_RescanSteady/{n} / {floor}", ratio(m, "BM_RescanSteady/" + n, floor), 1.5))
        goals.append((f"BM_Rescan/{n} / {floor}", ratio(m, "BM_Rescan/" + n, floor), 2.0))
        if n in interleaved:
            goals.append((f"steady / floor, scan by scan, {n}", interleaved[n]["steady_ratio"], 1.5))
            goals.append((f"first / floor, scan by scan, {n}", interleaved[n]["first_ratio"], 2.0))
    if memory:
        print("memory (MiB): " + "  ".join(f"{c} {memory[c]:.1f}" for c in MEMORY_COUNTERS))
    print("goals:")
    if memory:
        goals.append(("RSS after 1M - after 100k events (MiB)", memory["rss_growth_MiB"], 2.0))
    if burst:
        goals.append(("peak RSS, 200 000 events queued (MiB)", burst["peak_rss_MiB"], 256.0))
    for label, value, limit in goals:
        verdict = "ok" if value <= limit else "MISSED"
        print(f"  {label:45s} {value:6.2f}  (<= {limit})  {verdict}")
    comparisons = []
    for n in ("10000", "50000"):
        known = "BM_HostCallsAtKnownAddresses/" + n
        comparisons.append((f"BM_RescanSteady/{n} / {known}", ratio(m, "BM_RescanSteady/" + n, known)))
        comparisons.append((f"BM_Rescan/{n} / {known}", ratio(m, "BM_Rescan/" + n, known)))
        for c in KNOWN_COUNTERS:
            if c in interleaved.get(n, {}):
                kind = c.split("_")[0]
                comparisons.append((f"{kind} / calls at known addresses, scan by scan, {n}", interleaved[n][c]))
    print("comparisons (no goal):")
    for label, value in comparisons:
        print(f"  {label:45s} {value:6.2f}")


if __name__ == "__main__":
    main()

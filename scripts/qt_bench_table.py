"""Prints the Qt host benchmarks' medians and their ratios to the floors."""
import sys

from bench_table import medians

# (benchmark, its floor) for every size the floor is measured at.
PAIRS = [(f"BM_QtRescanSteady/{n}", f"BM_QtVisibleFloor/{n}") for n in (120, 1200, 6000)]
PAIRS.append(("BM_QtIgnoredEvent", "BM_QtIgnoredEventFloor"))


def main():
    context, m = medians(sys.argv[1])[:2]  # the core table's other counters are not measured here
    print(f"cores: {context.get('num_cpus', '?')}  (median real time, ns)")
    for name in sorted(m):
        print(f"  {name:40s} {m[name]:14.1f}")
    print("ratios to the floor:")
    for name, floor in PAIRS:
        if name in m and m.get(floor, 0) > 0:
            print(f"  {name:40s} {m[name] / m[floor]:8.2f}")


if __name__ == "__main__":
    main()

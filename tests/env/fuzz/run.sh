#!/usr/bin/env bash
# Builds the ELF note fuzzer with clang (libFuzzer + ASan + UBSan) and runs it
# for a bounded time. Usage: run.sh [seconds] [work dir]. Needs clang++ and
# the JsonCpp development files; not part of the default build.
set -euo pipefail
seconds=${1:-60}
work=${2:-$(mktemp -d)}
root=$(cd "$(dirname "$0")/../../.." && pwd)
command -v clang++ >/dev/null || { echo "clang++ is required" >&2; exit 1; }
mkdir -p "$work/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" -I"$root/include" -I/usr/include/jsoncpp \
  "$root/tests/env/fuzz/elf_note_fuzzer.cc" "$root/src/platform/posix/system_info_elf.cc" \
  -ljsoncpp -o "$work/elf_note_fuzzer"
# Seeds: small images with every kind of note, and the first pages of a
# real executable (its program headers and note segments).
/usr/bin/python3 "$root/tests/env/fuzz/make_seeds.py" "$work/corpus"
head -c 16384 /bin/ls > "$work/corpus/ls_head"
"$work/elf_note_fuzzer" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
  "$work/corpus"

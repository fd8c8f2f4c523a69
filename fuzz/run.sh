#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (-DFUZZ=ON) and runs each for FUZZ_SECONDS
# (60 by default) from the seed corpus in fuzz/seeds/. A crash, a leak, a hang (a run
# over 10 seconds), an undocumented exit status or a message that is not one line ends
# a target with an error, and so this script. New inputs collect in build-fuzz/corpus/;
# failing inputs in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-3}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_TESTS=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_list_read fuzz_contour_map fuzz_point_values fuzz_sheet_viewer

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in list_read contour_map point_values sheet_viewer; do
  corpus=build-fuzz/corpus/$target
  artifacts=$PWD/build-fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$target for ${seconds} s"
  if ! build-fuzz/fuzz/fuzz_$target "$corpus" fuzz/seeds/$target \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=16384 \
      -dict=fuzz/values.dict -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/" </dev/null; then
    echo "fuzz_$target FAILED: see $artifacts"
    status=1
  fi
done
exit $status

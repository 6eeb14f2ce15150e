#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time from the
# seed corpus in fuzz/corpus; any crash, hang, leak or broken invariant fails.
#   FUZZ_SECONDS=600 scripts/test.d/20-fuzz.sh   # the long run
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-45}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DPUKONBO_FUZZ=ON -DPUKONBO_GAME=OFF -DPUKONBO_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz_rules fuzz_replay
mkdir -p build-fuzz/artifacts
for target in rules replay; do
  # New inputs go to the build tree; the corpus in the repository is only read.
  mkdir -p "build-fuzz/corpus-$target"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  echo "fuzz_$target for ${seconds}s"
  "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "${dict[@]}" \
    "build-fuzz/corpus-$target" "fuzz/corpus/$target" 2>"build-fuzz/fuzz_$target.log" ||
    { tail -n 60 "build-fuzz/fuzz_$target.log"; echo "fuzz_$target failed; the input is in build-fuzz/artifacts/" >&2; exit 1; }
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb' "build-fuzz/fuzz_$target.log" || true
done

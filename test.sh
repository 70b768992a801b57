#!/usr/bin/env bash
# Builds Ondrix and runs every test: the normal build with all tests (the
# long real-time runs included), then the core tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target, then the core, session and view tests under ThreadSanitizer.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ondrix_install_deps
# The BIDS export's tests run the official validator, an npm package, on node,
# and read the exported files with MNE-Python; without them those tests say so
# and are reported skipped.
command -v npm >/dev/null || ondrix_install_deps nodejs npm || echo "nodejs and npm could not be installed"
ondrix_install_deps python3-mne || echo "python3-mne could not be installed"

jobs=$(nproc)

# Every C++ file the tree holds keeps the layout of .clang-format.
echo "== format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
  find src tests tools sim bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror
fi

# The window reaches the engine and the recording file only through the session.
echo "== layers"
scripts/check-layers.sh

echo "== build (release with debug info, warnings as errors)"
cmake -S . -B build -G Ninja -DONDRIX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"

echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs" -LE long ${ONDRIX_CTEST_ARGS:-})

# The real-time runs keep pace with the wall clock, so they run one at a time
# with no other test competing for the two cores.
echo "== long and real-time tests"
(cd build && ctest --output-on-failure -L long ${ONDRIX_CTEST_ARGS:-})

echo "== core tests under AddressSanitizer and UndefinedBehaviorSanitizer, fuzz targets"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DONDRIX_SANITIZE=address,undefined -DONDRIX_WERROR=ON \
  -DONDRIX_GUI=OFF -DONDRIX_BENCH=OFF -DONDRIX_FUZZ=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs" -LE 'long|views|shell')

# The core, session and view tests again under ThreadSanitizer (line tables
# only, for a shorter build): only their
# programs are built, lightly optimised, without benchmarks, fuzzers or the
# shell's tests. Qt is not instrumented: the accesses Qt and GLib make in
# their own calls are left unchecked (their locking is invisible to TSan);
# tests/tsan.supp may only ever name Qt's libraries, never our code. The runtime
# owns operator new, so the test that replaces it to run out of memory runs
# in the builds above only.
echo "== core, session and view tests under ThreadSanitizer"
tsan_labels='platform|dsp|settings|engine|bdf|recording|exports|session|control|lsl|views'
tsan_targets=$(for folder in platform dsp settings engine bdf recording exports session control lsl views; do
  for src in tests/"$folder"/*Test.cpp; do
    name=$(basename "$src" .cpp)
    [[ $name == *LongTest || $name == RecordingOutOfMemoryTest ]] || echo "$name"
  done
done)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG='-g1 -O1' \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DONDRIX_SANITIZE=thread -DONDRIX_WERROR=ON \
  -DONDRIX_GUI=ON -DONDRIX_BENCH=OFF -DONDRIX_FUZZ=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build build-tsan -j "$jobs" --target $tsan_targets
tsan_options="ignore_noninstrumented_modules=1 halt_on_error=1 second_deadlock_stack=1"
(cd build-tsan && TSAN_OPTIONS="$tsan_options suppressions=$PWD/../tests/tsan.supp" \
  ctest --output-on-failure -j "$jobs" -L "$tsan_labels" -LE 'long|shell|tools|bids')

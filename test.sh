#!/usr/bin/env bash
# Builds Ondrix and runs every test: the normal build with all tests (the
# long real-time runs included), then the core tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target. Exits non-zero on the first failure.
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

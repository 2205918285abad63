#!/usr/bin/env bash
# Installs what is missing, builds TAVO, and runs every test: once in a
# normal build and once with AddressSanitizer + UndefinedBehaviorSanitizer
# (clang), where the fuzz targets also run briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="$(nproc 2>/dev/null || echo 2)"
# The window tests run without a display.
export QT_QPA_PLATFORM=offscreen

./scripts/setup.sh build
(cd build && ctest --output-on-failure -j "$JOBS")

# Sanitizer build with clang: any report aborts the test that triggered it.
# The same build holds the libFuzzer targets; ctest runs each of them for a
# few seconds from its seed corpus (scripts/fuzz.sh runs them longer).
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
./scripts/setup.sh build-asan -DTAVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTAVO_FUZZ=ON
(cd build-asan && ctest --output-on-failure -j "$JOBS")

# ThreadSanitizer: tavo-calc --batch on several threads, compared with one.
export TSAN_OPTIONS="halt_on_error=1"
TAVO_BUILD_TARGETS="tavo_tools_tests tavo-calc tavo_data" ./scripts/setup.sh build-tsan -DTAVO_TSAN=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DTAVO_BUILD_UI=OFF
./build-tsan/bin/tavo_tools_tests --gtest_filter='CalcBatchTest.JobsGiveTheAnswersOfOneThread'
echo "All tests passed (normal, sanitizer and thread-sanitizer builds)."

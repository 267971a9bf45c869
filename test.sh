#!/usr/bin/env bash
# Builds KESTOV and its tests and runs every test. BUILD_DIR and CMAKE_EXTRA may be set.
set -euo pipefail
cd "$(dirname "$0")"
build="${BUILD_DIR:-build}"
generator=()
# A new build folder uses Ninja when it is there; an existing one keeps its generator.
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
# shellcheck disable=SC2086
cmake -S . -B "$build" "${generator[@]}" -DBUILD_TESTING=ON -DKESTOV_WERROR=ON ${CMAKE_EXTRA:-}
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

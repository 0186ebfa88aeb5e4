#!/usr/bin/env bash
# Builds and runs every test of the project, installing what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

echo "== native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
JOBS=$jobs bash scripts/test-sanitize.sh

echo "== fuzzing: the library, the data file reader and the message handler, 30 s each"
JOBS=$jobs bash scripts/test-fuzz.sh 30

# The Windows build, its unit tests under wine, and the viewer's end-to-end tests.
bash scripts/test-windows.sh

# After the Windows stage: packs build/windows into the zip and checks it.
echo "== Windows zip"
JOBS=$jobs bash scripts/test-package.sh

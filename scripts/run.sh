#!/usr/bin/env bash
# The main job: builds the project and shows the power spectrum peak of an
# example data file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" >/dev/null
build/native/examples/peak examples/sine.dat

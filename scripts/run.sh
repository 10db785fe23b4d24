#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the given arguments
# (a PDF to open, for example).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"
exec build/bin/TavrinPDF "$@"

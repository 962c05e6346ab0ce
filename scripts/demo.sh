#!/usr/bin/env bash
# Builds the suite and starts the demo program in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build
exec build/suite/zavdemo "$@"

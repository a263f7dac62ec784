#!/usr/bin/env bash
# Fails when a C++ file of the repository is not formatted as the project's .clang-format says.
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is missing"; exit 1; }
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "every C++ file is formatted"

#!/usr/bin/env bash
# The packages ./test installs (scripts/packages.txt) hold everything the Debian package's build
# asks for: each of debian/control's Build-Depends (one alternative of each is enough), and
# build-essential, which dpkg-buildpackage asks for by itself. A machine that has nothing but
# Debian's required packages then builds the package after scripts/ensure-packages.
# Usage: packages.sh SOURCE-DIRECTORY
set -euo pipefail
source=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mapfile -t listed < <(awk '!/^#/ && NF >= 2 { print $1 }' "$source/scripts/packages.txt")
is_listed() {
  local package
  for package in "${listed[@]}"; do
    [[ $package == "$1" ]] && return 0
  done
  return 1
}
# Virtual packages that debian/control names, and the package that provides each.
declare -A provider=([debhelper-compat]=debhelper)

# The field's lines joined, then one dependency a line: "a (>= 1) | b [amd64]" and so on.
field=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
             on && /^[ \t]/ { print; next } { on = 0 }' "$source/debian/control" | tr '\n' ' ')
[[ -n ${field// /} ]] || fail "debian/control has no Build-Depends"
checked=0
while read -r dependency; do
  [[ -n $dependency ]] || continue
  checked=$((checked + 1))
  found=
  IFS='|' read -r -a alternatives <<<"$dependency"
  for alternative in "${alternatives[@]}"; do
    name=$(sed -E 's/\([^)]*\)|\[[^]]*\]|<[^>]*>//g; s/:[a-z]+//; s/[[:space:]]//g' <<<"$alternative")
    name=${provider[$name]:-$name}
    is_listed "$name" && found=yes
  done
  [[ -n $found ]] || fail "scripts/packages.txt lacks the build dependency '$dependency'"
done < <(tr ',' '\n' <<<"$field")
[[ $checked -ge 5 ]] || fail "only $checked build dependencies were read from debian/control"
is_listed build-essential || fail "scripts/packages.txt lacks build-essential, which dpkg-buildpackage needs"

[[ $failures -eq 0 ]] || exit 1
echo "every build dependency of the package is in scripts/packages.txt ($checked and build-essential)"

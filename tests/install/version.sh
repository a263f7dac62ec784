#!/usr/bin/env bash
# One version, one date: what CMakeLists.txt sets is what the game says (--version), what the
# metainfo's release and the manual page's title carry, and what debian/changelog and NEWS.md
# name at their top. debian/changelog cannot be made at build time (dpkg reads it before the
# build), so it is written by hand and checked here.
# Usage: version.sh VERSION DATE BUILD-DIRECTORY SOURCE-DIRECTORY
set -euo pipefail
version=$1 date=$2 build=$3 source=$4
command -v dpkg-parsechangelog >/dev/null ||
  { echo "SKIP: dpkg-parsechangelog is missing (Debian package dpkg-dev)"; exit 77; }
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

said=$("$build/paare" --version)
[[ $said == "paare $version" ]] || fail "the game says '$said', the release is $version"

metainfo=$build/install/org.example.paare.metainfo.xml
grep -qF "<release version=\"$version\" date=\"$date\"/>" "$metainfo" ||
  fail "the metainfo's release is not $version of $date: $(grep '<release ' "$metainfo")"
grep -qxF ".TH PAARE 6 $date \"paare $version\" \"Games\"" "$build/install/paare.6" ||
  fail "the manual page's title is not $version of $date: $(grep '^\.TH' "$build/install/paare.6")"

changelog=$source/debian/changelog
packaged=$(dpkg-parsechangelog -l "$changelog" -S Version)
[[ $packaged == "$version" ]] || fail "debian/changelog's newest entry is $packaged, the release is $version"
stamp=$(dpkg-parsechangelog -l "$changelog" -S Date)
packaged_date=$(date -u -d "$stamp" +%F)
[[ $packaged_date == "$date" ]] || fail "debian/changelog's newest entry is of $packaged_date, the release of $date"

# NEWS.md: the newest version first, as "## VERSION (DATE)".
newest=$(grep -m 1 '^## ' "$source/NEWS.md" || true)
[[ $newest == "## $version ($date)" ]] || fail "NEWS.md begins with '$newest', not '## $version ($date)'"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

#!/usr/bin/env bash
# What an installation tells the desktop and the reader: the metainfo and the desktop entry pass
# their validators, the manual page renders without a warning and documents every option the game
# knows, the licence is the GPL and named wherever it is declared. Skips (status 77) only where
# a validating tool is missing, naming its package.
# Usage: metadata.sh BUILD-DIRECTORY SOURCE-DIRECTORY
set -euo pipefail
build=$1 source=$2

for tool in appstreamcli:appstream desktop-file-validate:desktop-file-utils man:man-db \
            groff:groff-base lexgrog:man-db; do
  command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} is missing (Debian package ${tool#*:})"; exit 77; }
done

W=$(mktemp -d "${TMPDIR:-/tmp}/paare-metadata-XXXXXX")
trap 'rm -rf "$W"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix=$W/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.example.paare
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop=$prefix/share/applications/$id.desktop
manual=$prefix/share/man/man6/paare.6
for file in "$metainfo" "$desktop" "$manual" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" \
            "$prefix/share/doc/paare/LICENSE"; do
  [[ -f $file ]] || fail "not installed: ${file#"$prefix"/}"
done

# The metainfo, alone and with the desktop entry and icon it names.
appstreamcli validate --no-net --pedantic "$metainfo" || fail "the metainfo does not validate"
appstreamcli validate-tree --no-net "$prefix" || fail "the installed tree does not validate"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
version=$("$prefix/libexec/paare/paare" --version)
grep -q "<release version=\"${version#paare }\"" "$metainfo" ||
  fail "the metainfo's release is not the game's version ($version)"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" ||
  fail "the metainfo does not name the licence"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
# Its own licence, FSFAP, with the whole notice that licence asks to keep.
grep -q "<metadata_license>FSFAP</metadata_license>" "$metainfo" || fail "the metainfo's licence is not FSFAP"
notice=$(tr -s ' \n' '  ' <"$metainfo")
for words in "Copyright 2026 The paare developers" \
             "Copying and distribution of this file, with or without modification, are permitted in any medium without royalty provided the copyright notice and this notice are preserved." \
             "This file is offered as-is, without any warranty."; do
  grep -qF -- "$words" <<<"$notice" || fail "the metainfo's FSFAP notice lacks: $words"
done
for picture in first-screen round named; do
  [[ -f $source/docs/$picture.png ]] && grep -q "/$picture.png</image>" "$metainfo" ||
    fail "screenshot $picture is not both in docs/ and in the metainfo"
done

# The manual page: no warning from groff or man, a NAME line that whatis understands, and every
# option the game's --help lists.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the manual page has warnings: $warnings"
lexgrog "$manual" | grep -q 'paare - find the sixteen pairs' || fail "whatis cannot read the manual's NAME"
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$manual" 2>/dev/null)
options=$("$prefix/libexec/paare/paare" --help | grep -oE -- '--[a-z]+' | sort -u)
[[ -n $options ]] || fail "the game's --help lists no options"
for option in $options; do
  grep -qE -- "^ +$option" <<< "$page" || fail "the manual page does not explain $option"
done
for word in F11 XDG_DATA_HOME liste.dat vorlage.jpg karte.bmp jingle.wav GPL-3.0-or-later \
            "paare ${version#paare }"; do
  grep -qF -- "$word" <<< "$page" || fail "the manual page does not mention $word"
done

# The licence: the GPL's text, which Debian keeps as common-licenses/GPL-3; its SPDX name in the README.
head -n 2 "$source/LICENSE" | grep -q "GNU GENERAL PUBLIC LICENSE" && grep -q "Version 3, 29 June 2007" "$source/LICENSE" ||
  fail "LICENSE does not hold the GPL version 3"
if [[ -f /usr/share/common-licenses/GPL-3 ]]; then
  cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE differs from the GPL-3 text"
fi
grep -q "SPDX-License-Identifier: GPL-3.0-or-later" "$source/README.md" || fail "the README has no SPDX line"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

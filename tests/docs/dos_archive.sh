#!/bin/sh
# The DOS release archive holds what a DOS sysop needs, each file as DOS
# reads it: its listing in order with 8.3 names and one time for every
# entry (the release's); FAXCRIER.EXE the very bytes of the build's; every
# text in code page 437 (no control byte but CR LF, no UTF-8 sequence),
# with CR LF line ends and at most 79 columns; FILE_ID.DIZ as BBS tools
# take it (at most 10 lines of at most 45 characters, the first naming the
# program and its version); no troff or Markdown left in a .TXT; the
# manual's sections for the DOS sysop in FAXCRIER.TXT; and a second build
# of the same commit gives the same bytes.
#
#   dos_archive.sh ZIP FAXCRIER.EXE VERSION SOURCE_DIR [PACK COMMAND...]
set -u
zip=$1 exe=$2 version=$3 src=$4
shift 4
required=${FAXCRIER_REQUIRE_DOSBOX:-0}
skip() {
  echo "$1"
  if [ "$required" = 1 ]; then echo "(required)"; exit 1; fi
  exit 77
}
[ -f "$exe" ] || skip "FAXCRIER.EXE is not built, so there is no DOS release archive"
command -v unzip >/dev/null 2>&1 || skip "unzip is not installed"
[ -f "$zip" ] || skip "$zip is not built (make dist says why: mandoc or zip missing)"
zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
bad() { echo "$*"; fail=1; }

expected="FILE_ID.DIZ FAXCRIER.EXE FAXCRIER.TXT WHATSNEW.TXT LICENSE.TXT FDFAX.BAT IMFAX.BAT LEVEL254.COM"
listing=$(TZ=UTC0 unzip -Z1 "$zip" | tr '\n' ' ' | sed 's/ $//')
[ "$listing" = "$expected" ] || bad "the archive lists '$listing', not '$expected'"
for name in $listing; do
  echo "$name" | grep -Eq '^[A-Z0-9_]{1,8}(\.[A-Z0-9]{1,3})?$' || bad "$name is no DOS 8.3 name"
done
basename "$zip" | grep -Eq '^[A-Z0-9]{1,8}\.ZIP$' || bad "the archive's own name $(basename "$zip") is no 8.3 .ZIP name"

# One time for every entry, and where the tree is a git checkout without
# SOURCE_DATE_EPOCH, that of the commit.
times=$(TZ=UTC0 unzip -Z -T "$zip" | awk 'NF >= 8 && $1 ~ /^-/ {print $7}' | sort -u)
[ "$(echo "$times" | wc -l)" -eq 1 ] || bad "the entries carry different times: $times"
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git -C "$src" log -1 --format=%ct HEAD 2>/dev/null); then
  # DOS times count in steps of two seconds.
  want=$(TZ=UTC0 date -d "@$((epoch - epoch % 2))" +%Y%m%d.%H%M%S)
  [ "$times" = "$want" ] || bad "the entries carry $times, not the commit's time $want"
fi

mkdir "$out/files"
(cd "$out/files" && unzip -q "$zip") || bad "unzip failed"
cmp -s "$out/files/FAXCRIER.EXE" "$exe" || bad "FAXCRIER.EXE in the archive is not build/dos/FAXCRIER.EXE"

for name in FILE_ID.DIZ FAXCRIER.TXT WHATSNEW.TXT LICENSE.TXT FDFAX.BAT IMFAX.BAT; do
  f=$out/files/$name
  [ -s "$f" ] || { bad "$name is empty"; continue; }
  # Only printable ASCII, CP437's letters and signs (0x80 to 0xFE), CR, LF.
  others=$(tr -d '\r\n\040-\176\200-\376' <"$f" | wc -c)
  [ "$others" -eq 0 ] || bad "$name holds $others control or other bytes that are no CP437 text"
  lf=$(tr -dc '\n' <"$f" | wc -c)
  cr=$(tr -dc '\r' <"$f" | wc -c)
  crlf=$(LC_ALL=C grep -c "$(printf '\r')\$" "$f")
  [ "$lf" -eq "$cr" ] && [ "$crlf" -eq "$lf" ] || bad "$name: $lf LF, $cr CR, $crlf CR LF: not every line ends with CR LF"
  [ "$(tail -c 2 "$f" | od -An -tx1 | tr -d ' \n')" = 0d0a ] || bad "$name does not end with CR LF"
  if LC_ALL=C grep -aqP '[\xC2-\xDF][\x80-\xBF]|[\xE0-\xEF][\x80-\xBF]{2}|[\xF0-\xF4][\x80-\xBF]{3}' "$f"; then
    bad "$name holds UTF-8: $(LC_ALL=C grep -anP '[\xC2-\xDF][\x80-\xBF]|[\xE0-\xEF][\x80-\xBF]{2}' "$f" | head -3)"
  fi
  wide=$(tr -d '\r' <"$f" | LC_ALL=C awk 'length > 79 {print NR": "length" columns"}' | head -3)
  [ -z "$wide" ] || bad "$name has lines wider than 79 columns: $wide"
done

for name in FAXCRIER.TXT WHATSNEW.TXT LICENSE.TXT; do
  f=$out/files/$name
  troff=$(LC_ALL=C grep -anE '^\.[A-Za-z]{1,2}( |$)|\\f[BIRP]|\\\(|\\\[|\\&|\\e' "$f" | head -3)
  [ -z "$troff" ] || bad "$name keeps troff: $troff"
  markdown=$(LC_ALL=C grep -anE '```|^#{1,6} |\*\*|`|\]\(' "$f" | head -3)
  [ -z "$markdown" ] || bad "$name keeps Markdown: $markdown"
done

diz=$out/files/FILE_ID.DIZ
lines=$(tr -dc '\n' <"$diz" | wc -c)
[ "$lines" -le 10 ] || bad "FILE_ID.DIZ has $lines lines, more than 10"
wide=$(tr -d '\r' <"$diz" | LC_ALL=C awk 'length > 45 {print NR": "length}')
[ -z "$wide" ] || bad "FILE_ID.DIZ has lines wider than 45 characters: $wide"
first=$(head -n 1 "$diz" | tr -d '\r')
case $first in
  "FaxCrier $version "*) ;;
  *) bad "FILE_ID.DIZ's first line does not begin with 'FaxCrier $version': $first" ;;
esac
[ ${#first} -gt $((${#version} + 12)) ] || bad "FILE_ID.DIZ's first line does not say what the program is for: $first"

# The manual has what a DOS sysop needs, under these headings.
for section in "EXIT STATUS" "ENVIRONMENT" "INSTALLING ON DOS" "BATCH FILES" "MEMORY" "LIMITS" \
               "WHEN SOMETHING GOES WRONG"; do
  grep -aq "^$section" "$out/files/FAXCRIER.TXT" || bad "FAXCRIER.TXT has no section $section"
done

# The batch files send every errorlevel to a label they have, in the
# manual's order.
ladder() { tr -d '\r' <"$1" | grep -E '^ *IF ERRORLEVEL [0-9]+ GOTO ' | sed 's/^ *//'; }
tr -d '\r' <"$out/files/FAXCRIER.TXT" | awk '/^BATCH FILES/ {on = 1; next} /^[A-Z]/ {on = 0} on' >"$out/batch-section"
ladder "$out/batch-section" >"$out/manual.ladder"
[ -s "$out/manual.ladder" ] || bad "FAXCRIER.TXT's BATCH FILES shows no IF ERRORLEVEL lines"
for bat in FDFAX.BAT IMFAX.BAT; do
  f=$out/files/$bat
  ladder "$f" >"$out/bat.ladder"
  cmp -s "$out/bat.ladder" "$out/manual.ladder" || bad "$bat tests the errorlevels otherwise than FAXCRIER.TXT shows"
  [ "$(tail -n 1 "$out/bat.ladder")" = "IF ERRORLEVEL 1 GOTO FAXSETUP" ] || bad "$bat does not test down to errorlevel 1"
  # FreeDOS's COMMAND.COM takes a quote as the start of a quoted text, in
  # which a redirection is none: the log lines would go to the screen.
  quoted=$(tr -d '\r' <"$f" | grep -nE "^ECHO .*['\"].*>" | head -3)
  [ -z "$quoted" ] || bad "$bat has a quote before a redirection: $quoted"
  for label in $(tr -d '\r' <"$f" | grep -E '^(IF .* )?GOTO ' | sed 's/.*GOTO //' | sort -u); do
    tr -d '\r' <"$f" | grep -qx ":$label" || bad "$bat goes to $label, which it does not have"
  done
done

# The load limit they name is what FAXCRIER.EXE's header asks DOS for,
# within 3 KiB: the load image (the file's pages less the header) and the
# minimum extra paragraphs, with the PSP's 256 bytes in front.
read -r last pages _ header min_extra <<HEADER
$(od -An -tu2 -j2 -N10 "$exe")
HEADER
image=$((pages * 512 - (last ? 512 - last : 0) - header * 16))
load_kib=$(( (256 + image + min_extra * 16 + 1023) / 1024 ))
for name in FAXCRIER.TXT FDFAX.BAT IMFAX.BAT; do
  said=$(tr -d '\r' <"$out/files/$name" | tr -s '\n ' '  ' | grep -oE 'part DOS loads \(about [0-9]+ KiB' | grep -oE '[0-9]+')
  [ -n "$said" ] || { bad "$name does not say how much memory DOS needs to load the program"; continue; }
  [ $((said - load_kib)) -le 3 ] && [ $((load_kib - said)) -le 3 ] ||
    bad "$name says DOS loads the program in about $said KiB; FAXCRIER.EXE's header asks for $load_kib KiB"
done

# A second build of the same commit gives the same bytes.
if [ $# -gt 0 ]; then
  "$@" "$out/again.zip" >"$out/again.log" 2>&1 || { cat "$out/again.log"; bad "the second build failed"; }
  cmp -s "$out/again.zip" "$zip" || bad "a second build of the archive gives other bytes"
fi

[ "$fail" -eq 0 ] || exit 1
echo "$(basename "$zip"): $(unzip -Z1 "$zip" | wc -l) entries, as DOS reads them"

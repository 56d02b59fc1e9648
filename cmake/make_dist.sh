#!/bin/sh
# Packs the DOS release archive: FAXCRIER.EXE with what a DOS sysop reads
# beside it, each text as DOS reads it (code page 437, CR LF, at most 79
# columns; dos_text refuses anything else), in a ZIP with an 8.3 name.
#
#   make_dist.sh SOURCE_DIR FAXCRIER.EXE LEVEL254.COM DOS_TEXT VERSION FALLBACK_DATE OUT.ZIP
#
# Every entry carries the release's time: SOURCE_DATE_EPOCH when set, else
# the commit time of the source tree's HEAD, else FALLBACK_DATE (the
# package's changelog date). Entries go in a fixed order, with fixed modes
# and no extra fields (zip -X), and the time is taken as UTC, so two builds
# of one commit give the same bytes. OUT.ZIP is replaced only when its
# bytes change.
set -eu
src=$1 exe=$2 level=$3 dos_text=$4 version=$5 fallback_date=$6 out=$7

for tool in mandoc zip; do
  command -v $tool >/dev/null 2>&1 || {
    echo "The DOS release archive is not built: $tool is not installed"
    exit 0
  }
done

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
elif epoch=$(git -C "$src" log -1 --format=%ct HEAD 2>/dev/null) && [ -n "$epoch" ]; then
  :
else
  epoch=$(date -u -d "$fallback_date" +%s)
fi
# A DOS time counts in steps of two seconds; zip would round an odd second up.
epoch=$((epoch - epoch % 2))

stage=$(mktemp -d "${TMPDIR:-/tmp}/faxcrier-dist.XXXXXX")
trap 'rm -rf "$stage"' EXIT INT TERM
mkdir "$stage/files"
files=$stage/files

cp "$exe" "$files/FAXCRIER.EXE"
cp "$level" "$files/LEVEL254.COM"
sed "s/@VERSION@/$version/g" "$src/contrib/dos/FILE_ID.DIZ" | "$dos_text" >"$files/FILE_ID.DIZ"
# The manual from faxcrier(1)'s own source, set 78 columns wide.
mandoc -T utf8 -O width=78 -I "os=FaxCrier $version" "$src/docs/faxcrier.1" >"$stage/manual"
"$dos_text" <"$stage/manual" >"$files/FAXCRIER.TXT"
"$dos_text" <"$src/contrib/dos/WHATSNEW.TXT" >"$files/WHATSNEW.TXT"
"$dos_text" <"$src/docs/copyright" >"$files/LICENSE.TXT"
for bat in FDFAX.BAT IMFAX.BAT; do
  "$dos_text" <"$src/contrib/dos/$bat" >"$files/$bat"
done

# FILE_ID.DIZ first, where BBS and file-echo tools look for it.
order="FILE_ID.DIZ FAXCRIER.EXE FAXCRIER.TXT WHATSNEW.TXT LICENSE.TXT FDFAX.BAT IMFAX.BAT LEVEL254.COM"
for f in $order; do
  chmod 0644 "$files/$f"
  touch -d "@$epoch" "$files/$f"
done
(cd "$files" && TZ=UTC0 zip -X -q -9 "$stage/archive.zip" $order)
if [ -f "$out" ] && cmp -s "$stage/archive.zip" "$out"; then
  exit 0
fi
mv "$stage/archive.zip" "$out.new"
mv "$out.new" "$out"
echo "The DOS release archive: $out"

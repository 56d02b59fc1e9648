#!/bin/sh
# `make demo`: writes the sample system (ZFAX in D:\ZFAX with three received
# faxes, FrontDoor in C:\FD) into a fresh temporary directory, runs
# FaxCrier on it as the mailer's fax batch would, and shows what it wrote.
set -eu
BUILD=${1:-build}
FAXCRIER=$(cd "$BUILD" && pwd)/faxcrier
MAKE_SAMPLE=$(cd "$BUILD" && pwd)/make_sample
DESCRIBE_RUN=$(cd "$BUILD" && pwd)/describe_run

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/faxcrier-demo.XXXXXX")
trap 'rm -rf "$ROOT"' EXIT INT TERM
SYSTEM="$ROOT/system"
mkdir "$SYSTEM"
FAXCRIER_DRIVES=$("$MAKE_SAMPLE" "$SYSTEM")
export FAXCRIER_DRIVES
unset TASK

heading() { printf '\n===== %s =====\n' "$1"; }

# Message bytes are code page 437; show them as the console does.
as_console() {
  if command -v iconv >/dev/null 2>&1; then iconv -f CP437 -t UTF-8; else cat; fi
}

# Byte counts of the mailer's history files, to show what the run added.
size_of() { wc -c <"$1" | tr -d ' '; }
HIS_BEFORE=$(size_of "$SYSTEM/c/FD/INBOUND.HIS")
ls "$SYSTEM/c/FD/NETMAIL" >"$ROOT/netmail.before"

heading 'FD=C:\FD faxcrier D:\ZFAX -H -L -N -DEBUG'
set +e
(cd "$SYSTEM" && FD='C:\FD' "$FAXCRIER" 'D:\ZFAX' -H -L -N -DEBUG)
CODE=$?
set -e
echo "exit code: $CODE"

# Under -N the report is deleted once it is in the message; a run without
# -N and without a mailer leaves it in D:\ZFAX\TEMP to be shown here.
heading 'The report D:\ZFAX\TEMP\ZF.TMP (a second run without -N, no mailer)'
(cd "$SYSTEM" && env -u FD "$FAXCRIER" 'D:\ZFAX' >/dev/null) || true
if [ -f "$SYSTEM/d/ZFAX/TEMP/ZF.TMP" ]; then
  tr -d '\r' <"$SYSTEM/d/ZFAX/TEMP/ZF.TMP"
else
  echo "(no report written)"
fi

heading 'New inbound history bytes in C:\FD\INBOUND.HIS'
HIS_AFTER=$(size_of "$SYSTEM/c/FD/INBOUND.HIS")
echo "$HIS_BEFORE bytes before, $HIS_AFTER after"
if [ "$HIS_AFTER" -gt "$HIS_BEFORE" ]; then
  tail -c +"$((HIS_BEFORE + 1))" "$SYSTEM/c/FD/INBOUND.HIS" | od -A d -c | head -n 14
fi

heading 'First bytes of the last-caller record C:\FD\LASTCALL.FD'
head -c 96 "$SYSTEM/c/FD/LASTCALL.FD" | od -A d -c | head -n 8

heading 'The new netmail in C:\FD\NETMAIL'
ls "$SYSTEM/c/FD/NETMAIL" >"$ROOT/netmail.after"
NEW=$(comm -13 "$ROOT/netmail.before" "$ROOT/netmail.after")
if [ -z "$NEW" ]; then
  echo "(no new message)"
fi
for name in $NEW; do
  MSG="$SYSTEM/c/FD/NETMAIL/$name"
  echo "$name, $(size_of "$MSG") bytes"
  printf 'from:    '; head -c 36 "$MSG" | tr -d '\000'; echo
  printf 'to:      '; head -c 72 "$MSG" | tail -c 36 | tr -d '\000'; echo
  printf 'subject: '; head -c 144 "$MSG" | tail -c 72 | tr -d '\000'; echo
  printf 'date:    '; head -c 164 "$MSG" | tail -c 20 | tr -d '\000'; echo
  echo '--- text (kludge lines start with @) ---'
  tail -c +191 "$MSG" | tr '\r\001' '\n@' | tr -d '\000' | as_console
done

heading 'In short: what the run wrote'
"$DESCRIBE_RUN" "$SYSTEM" "$HIS_BEFORE" "${NEW:-none}" | as_console
exit "$CODE"

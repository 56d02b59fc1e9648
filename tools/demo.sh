#!/bin/sh
# `make demo`: writes the sample system (ZFAX in D:\ZFAX with three received
# faxes, FrontDoor in C:\FD) into a fresh temporary directory and runs
# FaxCrier on it as the mailer's fax batch would: first the normal run and
# what it wrote, then the same run with -DEBUG on a fresh copy of the
# sample, then a dry run, which writes nothing and tells what it would.
set -eu
BUILD=${1:-build}
FAXCRIER=$(cd "$BUILD" && pwd)/faxcrier
MAKE_SAMPLE=$(cd "$BUILD" && pwd)/make_sample
DESCRIBE_RUN=$(cd "$BUILD" && pwd)/describe_run

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/faxcrier-demo.XXXXXX")
trap 'rm -rf "$ROOT"' EXIT INT TERM
unset TASK

heading() { printf '\n===== %s =====\n' "$1"; }

# Message bytes are code page 437; show them as the console does.
as_console() {
  if command -v iconv >/dev/null 2>&1; then iconv -f CP437 -t UTF-8; else cat; fi
}

size_of() { wc -c <"$1" | tr -d ' '; }

# A fresh sample system in $ROOT/$1; sets SYSTEM and FAXCRIER_DRIVES.
fresh_sample() {
  SYSTEM="$ROOT/$1"
  mkdir "$SYSTEM"
  FAXCRIER_DRIVES=$("$MAKE_SAMPLE" "$SYSTEM")
  export FAXCRIER_DRIVES
}

# Runs FaxCrier in the sample's C: (the current drive), as the batch would.
run() {
  set +e
  (cd "$SYSTEM/c" && FD='C:\FD' "$FAXCRIER" "$@")
  CODE=$?
  set -e
  echo "exit code: $CODE"
}

fresh_sample normal
cp -a "$SYSTEM" "$ROOT/before"
HIS_BEFORE=$(size_of "$SYSTEM/c/FD/INBOUND.HIS")
ls "$SYSTEM/c/FD/NETMAIL" >"$ROOT/netmail.before"

heading 'The normal run: FD=C:\FD faxcrier D:\ZFAX -H -L -N'
run 'D:\ZFAX' -H -L -N
NORMAL_CODE=$CODE

ls "$SYSTEM/c/FD/NETMAIL" >"$ROOT/netmail.after"
NEW=$(comm -13 "$ROOT/netmail.before" "$ROOT/netmail.after")

heading 'What it wrote (the report D:\ZFAX\TEMP\ZF.TMP went into the netmail and was deleted)'
"$DESCRIBE_RUN" "$ROOT/before" "$SYSTEM" | as_console

heading 'The new netmail in C:\FD\NETMAIL: its text, the report (control lines start with @)'
if [ -z "$NEW" ]; then
  echo "(no new message)"
fi
for name in $NEW; do
  # The text begins behind the 190-byte header; lines end with CR.
  tail -c +191 "$SYSTEM/c/FD/NETMAIL/$name" | tr '\r\001' '\n@' | tr -d '\000' | as_console
done

heading 'New inbound history bytes in C:\FD\INBOUND.HIS'
HIS_AFTER=$(size_of "$SYSTEM/c/FD/INBOUND.HIS")
echo "$HIS_BEFORE bytes before, $HIS_AFTER after"
if [ "$HIS_AFTER" -gt "$HIS_BEFORE" ]; then
  tail -c +"$((HIS_BEFORE + 1))" "$SYSTEM/c/FD/INBOUND.HIS" | od -A d -c | head -n 14
fi

# -DEBUG also shows the log's header and newest record field by field and
# the netmail's name, addresses and subject.
fresh_sample debug
heading 'The same run with -DEBUG, on a fresh copy of the sample'
run 'D:\ZFAX' -H -L -N -DEBUG

# The Linux program's --dry-run reads the real files and keeps every write
# in memory: a look at a system without touching it.
fresh_sample dry
heading 'A dry run on a fresh copy: faxcrier --dry-run D:\ZFAX -H -L -N'
run --dry-run 'D:\ZFAX' -H -L -N
exit "$NORMAL_CODE"

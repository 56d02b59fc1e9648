#!/bin/sh
# The manual page passes mandoc's lint without an error, a warning or a
# style note. mandoc's notes about the machine's own manual database (an
# outdated mandoc.db) are about the machine, not the page, and are left out.
set -u
page=$1
command -v mandoc >/dev/null 2>&1 || { echo "mandoc is not installed"; exit 77; }
out=$(mandoc -Tlint -Wstyle "$page" 2>&1)
rc=$?
out=$(printf '%s\n' "$out" | grep -v 'mandoc\.db' | grep -v '^$')
if [ "$rc" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "mandoc -Tlint: exit code $rc"
  exit 1
fi
echo "mandoc -Tlint: clean"

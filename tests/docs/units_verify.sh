#!/bin/sh
# The systemd units load without a complaint from systemd-analyze verify:
# keys, the instance's specifiers, the program that ExecStart names (the
# build's, in place of the installed /usr/bin/faxcrier) and the manual
# page that Documentation= names.
set -u
units=$1 program=$2 page=$3
command -v systemd-analyze >/dev/null 2>&1 || { echo "systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$units/faxcrier@.path" "$units/faxcrier@.service" "$work/"
sed -i "s#/usr/bin/faxcrier#$program#" "$work/faxcrier@.service"
grep -q "ExecStart=$program " "$work/faxcrier@.service" || { echo "ExecStart names no /usr/bin/faxcrier"; exit 1; }
mkdir -p "$work/man/man1" && cp "$page" "$work/man/man1/faxcrier.1"
out=$(MANPATH="$work/man" systemd-analyze verify "$work/faxcrier@2.path" "$work/faxcrier@2.service" 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" -eq 0 ] && [ -z "$out" ] || { echo "systemd-analyze verify: exit code $rc"; exit 1; }
echo "systemd-analyze verify: clean"

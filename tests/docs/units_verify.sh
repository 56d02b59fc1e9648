#!/bin/sh
# The systemd units, as `cmake --install` puts them (the program's and the
# helper's paths rewritten for the prefix), load without a complaint from
# systemd-analyze verify: keys, the instance's specifiers, the programs
# that the Exec lines name, the manual page that Documentation= names.
# And the service's sandbox rates at most 2.5 in systemd-analyze security
# (the unit as shipped, which runs as root, and with the manual's drop-in
# for a line run as the owner of the DOS files).
set -u
build=$1
command -v systemd-analyze >/dev/null 2>&1 || { echo "systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/usr" >/dev/null || { echo "cmake --install failed"; exit 1; }
units=$work/units
mkdir "$units" && cp "$work/usr/lib/systemd/system/"* "$units/"
fail=0
for exec in "ExecStart=$work/usr/bin/faxcrier " "ExecCondition=$work/usr/libexec/faxcrier/faxcrier-flag "; do
  grep -qF "$exec" "$units/faxcrier@.service" || { echo "the installed unit has no $exec"; fail=1; }
done
out=$(MANPATH="$work/usr/share/man" systemd-analyze verify "$units/faxcrier@2.path" "$units/faxcrier@2.service" 2>&1)
rc=$?
[ -n "$out" ] && printf '%s\n' "$out"
if [ "$rc" -ne 0 ] || [ -n "$out" ]; then
  echo "systemd-analyze verify: exit code $rc"
  fail=1
fi

# --threshold counts in tenths: 25 is an exposure of 2.5.
score() {
  out=$(systemd-analyze security --offline=true --threshold=25 --no-pager "$units/faxcrier@2.service" 2>&1)
  rc=$?
  level=$(printf '%s\n' "$out" | sed -n 's/.*Overall exposure level for [^:]*: //p')
  echo "systemd-analyze security, $1: $level"
  [ "$rc" -eq 0 ] || { printf '%s\n' "$out" | grep '✗'; echo "exposure above 2.5"; fail=1; }
}
score "as installed"
mkdir "$units/faxcrier@2.service.d"
cat >"$units/faxcrier@2.service.d/line.conf" <<'EOF'
[Service]
User=fido
ReadWritePaths=/srv/fido/c /srv/fido/d
WorkingDirectory=/srv/fido/c
EOF
score "with the line's drop-in (User=fido)"
[ "$fail" -eq 0 ] && echo "systemd units: clean"
exit "$fail"

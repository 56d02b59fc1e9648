#!/bin/sh
# `make install` into a DESTDIR under the default prefix puts the program,
# the manual page, the documentation, the example settings and the systemd
# units (where systemd finds them for /usr/local, naming the program and
# the helper there) in place, readable by all.
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr/local >/dev/null
root=$dest/usr/local
fail=0
for f in bin/faxcrier share/man/man1/faxcrier.1 \
         share/doc/faxcrier/README.md share/doc/faxcrier/copyright \
         share/doc/faxcrier/examples/faxcrier.conf.example \
         lib/systemd/system/faxcrier@.path lib/systemd/system/faxcrier@.service \
         libexec/faxcrier/faxcrier-flag; do
  if [ ! -f "$root/$f" ]; then echo "missing: $f"; fail=1; fi
done
if [ -f "$build/dos/FAXCRIER.EXE" ] && ! cmp -s "$build/dos/FAXCRIER.EXE" "$root/share/faxcrier/dos/FAXCRIER.EXE"; then
  echo "missing or not the one built: share/faxcrier/dos/FAXCRIER.EXE"; fail=1
fi
for x in bin/faxcrier libexec/faxcrier/faxcrier-flag; do
  [ -x "$root/$x" ] || { echo "$x is not executable"; fail=1; }
done
for line in "ExecStart=/usr/local/bin/faxcrier " "ExecCondition=/usr/local/libexec/faxcrier/faxcrier-flag " \
            "ExecStartPre=/usr/local/libexec/faxcrier/faxcrier-flag "; do
  grep -qF "$line" "$root/lib/systemd/system/faxcrier@.service" ||
    { echo "the installed service has no $line"; fail=1; }
done
for d in bin share/man/man1 share/doc/faxcrier/examples lib/systemd/system libexec/faxcrier; do
  mode=$(stat -c %a "$root/$d")
  [ "$mode" = 755 ] || { echo "$d has mode $mode, not 755"; fail=1; }
done
stray=$(cd "$dest" && find . -type f ! -path './usr/local/*')
[ -z "$stray" ] || { echo "installed outside the prefix: $stray"; fail=1; }
[ "$fail" -eq 0 ] && echo "install layout: complete"
exit "$fail"

#!/bin/sh
# `make install` into a DESTDIR under the default prefix puts the program,
# the manual page, the documentation and the example units where a sysop
# looks for them, readable by all.
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr/local >/dev/null
root=$dest/usr/local
fail=0
for f in bin/faxcrier share/man/man1/faxcrier.1 \
         share/doc/faxcrier/README.md share/doc/faxcrier/copyright \
         share/doc/faxcrier/examples/systemd/faxcrier@.path \
         share/doc/faxcrier/examples/systemd/faxcrier@.service \
         share/doc/faxcrier/examples/systemd/faxcrier.conf.example; do
  if [ ! -f "$root/$f" ]; then echo "missing: $f"; fail=1; fi
done
[ -x "$root/bin/faxcrier" ] || { echo "bin/faxcrier is not executable"; fail=1; }
for d in bin share/man/man1 share/doc/faxcrier/examples/systemd; do
  mode=$(stat -c %a "$root/$d")
  [ "$mode" = 755 ] || { echo "$d has mode $mode, not 755"; fail=1; }
done
stray=$(cd "$dest" && find . -type f ! -path './usr/local/*')
[ -z "$stray" ] || { echo "installed outside the prefix: $stray"; fail=1; }
[ "$fail" -eq 0 ] && echo "install layout: complete"
exit "$fail"

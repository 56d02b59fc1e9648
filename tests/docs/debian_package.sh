#!/bin/sh
# The Debian package that `make package` builds holds the program, the
# compressed manual page, the copyright file, FAXCRIER.EXE and the DOS
# release archive where they were built, and a changelog compressed
# the Debian way (gzip -9n: no file name, no time stamp), the systemd units
# where systemd finds them with their helper, and its lintian overrides;
# it depends on the libraries the program links; the program is built
# with the hardening flags (bound at start, no .comment left); removing or
# purging it stops and disables the fax lines' units; and lintian -I
# --pedantic reports nothing that the overrides do not give a reason for.
set -eu
build=$1
level=${2:-all}  # all: nothing without an override; errors: no error
for tool in cpack dpkg-deb; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/faxcrier_*.deb)
fail=0
dpkg-deb -c "$deb" | awk '{print $6}' >"$out/contents"
for f in ./usr/bin/faxcrier ./usr/share/man/man1/faxcrier.1.gz \
         ./usr/share/doc/faxcrier/copyright ./usr/share/doc/faxcrier/changelog.Debian.gz \
         ./usr/share/doc/faxcrier/README.md \
         ./usr/share/doc/faxcrier/examples/faxcrier.conf.example \
         ./usr/lib/systemd/system/faxcrier@.service ./usr/lib/systemd/system/faxcrier@.path \
         ./usr/libexec/faxcrier/faxcrier-flag ./usr/share/lintian/overrides/faxcrier; do
  grep -qxF "$f" "$out/contents" || { echo "missing in the package: $f"; fail=1; }
done
# Where the DOS program was built, the package ships it for the emulator's drive.
if [ -f "$build/dos/FAXCRIER.EXE" ]; then
  grep -qxF ./usr/share/faxcrier/dos/FAXCRIER.EXE "$out/contents" ||
    { echo "missing in the package: ./usr/share/faxcrier/dos/FAXCRIER.EXE"; fail=1; }
fi
# And beside it the DOS release archive, where that was packed.
for zip in "$build"/FCRIER*.ZIP; do
  [ -f "$zip" ] || continue
  grep -qxF "./usr/share/faxcrier/dos/$(basename "$zip")" "$out/contents" ||
    { echo "missing in the package: ./usr/share/faxcrier/dos/$(basename "$zip")"; fail=1; }
done
mkdir "$out/tree" && dpkg-deb -x "$deb" "$out/tree"
for gz in usr/share/man/man1/faxcrier.1.gz usr/share/doc/faxcrier/changelog.Debian.gz; do
  # Byte 3 holds the flags (8: a file name follows), bytes 4-7 the time.
  header=$(od -An -tx1 -N8 "$out/tree/$gz" | tr -d ' \n')
  case $header in
    1f8b080000000000) ;;
    *) echo "$gz is not compressed with gzip -n: header $header"; fail=1 ;;
  esac
done
grep -q '^ExecStart=/usr/bin/faxcrier ' "$out/tree/usr/lib/systemd/system/faxcrier@.service" ||
  { echo "the packaged service does not run /usr/bin/faxcrier"; fail=1; }
if command -v readelf >/dev/null 2>&1; then
  readelf -d "$out/tree/usr/bin/faxcrier" | grep -q 'BIND_NOW' || { echo "usr/bin/faxcrier is not bound at start (-z now)"; fail=1; }
  readelf -S "$out/tree/usr/bin/faxcrier" | grep -q ' \.comment' && { echo "usr/bin/faxcrier keeps a .comment section"; fail=1; }
fi
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *libc6*) ;;
  *) echo "Depends does not name libc6: $depends"; fail=1 ;;
esac
# Removing and purging the package in a scratch root (dpkg --root, the
# maintainer scripts run outside a chroot with DPKG_ROOT): the fax lines'
# units are stopped through deb-systemd-invoke, their enabled instances
# disabled (no link left to a unit that is gone), and on purge
# deb-systemd-helper forgets the units. Stand-ins for the two helpers note
# how they were called.
if command -v dpkg >/dev/null 2>&1; then
  root=$out/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/run/systemd/system" "$out/bin"
  : >"$root/var/lib/dpkg/status"
  for helper in deb-systemd-invoke deb-systemd-helper systemctl; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$helper" "$out/calls" >"$out/bin/$helper"
    chmod 755 "$out/bin/$helper"
  done
  in_root() {
    PATH="$out/bin:$PATH:/usr/sbin:/sbin" dpkg --root="$root" --force-script-chrootless --force-depends \
      --force-not-root --log=/dev/null "$@" >>"$out/dpkg.log" 2>&1
  }
  enable_line() {  # instance: as systemctl enable faxcrier@N.path links it
    mkdir -p "$root/etc/systemd/system/paths.target.wants"
    ln -sf /usr/lib/systemd/system/faxcrier@.path "$root/etc/systemd/system/paths.target.wants/faxcrier@$1.path"
  }
  for how in remove purge; do
    : >"$out/calls"
    if ! in_root -i "$deb"; then
      echo "dpkg -i in a scratch root failed:"; cat "$out/dpkg.log"; fail=1; break
    fi
    enable_line 1
    enable_line 2
    mkdir -p "$root/etc/systemd/system/faxcrier@1.path.d"
    echo '[Path]' >"$root/etc/systemd/system/faxcrier@1.path.d/flag.conf"
    if [ "$how" = remove ]; then in_root -r faxcrier; else in_root -P faxcrier; fi || {
      echo "dpkg --$how in a scratch root failed:"; cat "$out/dpkg.log"; fail=1; break
    }
    left=$(ls "$root/etc/systemd/system/paths.target.wants")
    [ -z "$left" ] || { echo "$how leaves enabled instances: $left"; fail=1; }
    [ ! -e "$root/usr/bin/faxcrier" ] || { echo "$how leaves usr/bin/faxcrier"; fail=1; }
    grep -qxF "deb-systemd-invoke stop faxcrier@*.path faxcrier@*.service" "$out/calls" ||
      { echo "$how does not stop the running units: $(cat "$out/calls")"; fail=1; }
    if [ "$how" = purge ]; then
      grep -qxF "deb-systemd-helper purge faxcrier@.path faxcrier@.service" "$out/calls" ||
        { echo "purge does not have deb-systemd-helper forget the units: $(cat "$out/calls")"; fail=1; }
    fi
    [ -f "$root/etc/systemd/system/faxcrier@1.path.d/flag.conf" ] ||
      { echo "$how takes the sysop's own drop-in"; fail=1; }
    if grep -q '^systemctl' "$out/calls"; then
      echo "$how calls the machine's systemctl from a scratch root: $(cat "$out/calls")"; fail=1
    fi
  done
  # An upgrade keeps the lines as they are.
  : >"$out/calls"
  if in_root -i "$deb" && enable_line 1 && in_root -i "$deb"; then
    [ -L "$root/etc/systemd/system/paths.target.wants/faxcrier@1.path" ] ||
      { echo "an upgrade disables the enabled instances"; fail=1; }
    grep -q 'stop' "$out/calls" && { echo "an upgrade stops the units: $(cat "$out/calls")"; fail=1; }
  else
    echo "dpkg -i over the installed package in a scratch root failed:"; cat "$out/dpkg.log"; fail=1
  fi
fi
if command -v lintian >/dev/null 2>&1; then
  rc=0
  if [ "$level" = all ]; then
    lintian -I --pedantic --fail-on error,warning,info,pedantic --tag-display-limit 0 "$deb" \
      >"$out/lintian.log" 2>&1 || rc=$?
    findings=$(grep -v 'root privileges' "$out/lintian.log" || true)
    [ -z "$findings" ] || printf '%s\n' "$findings"
    [ "$rc" -eq 0 ] && [ -z "$findings" ] ||
      { echo "lintian -I --pedantic: a finding without an override (exit code $rc)"; fail=1; }
  else
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || rc=$?
    grep -v 'root privileges' "$out/lintian.log" || true
    [ "$rc" -eq 0 ] || { echo "lintian reports errors (exit code $rc)"; fail=1; }
  fi
else
  echo "lintian is not installed: the package's lint is not checked"
fi
[ "$fail" -eq 0 ] && echo "debian package: complete"
exit "$fail"

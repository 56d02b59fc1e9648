#!/bin/bash
# The flag helper's own table, without systemd: for every bad setting it
# keeps the flag, exits 1 and says what to mend; what FaxCrier accepts it
# accepts too. Its "take" step has the real faxcrier check the settings
# (--check) on the sample system.
#
#   flag_helper.sh BUILD_DIR SOURCE_DIR
#
# The cases of a root service on a tree that others own or may write need
# root (to give a directory away); elsewhere they are skipped, except under
# CI (FAXCRIER_CI set).
set -euo pipefail
build=$(cd "$1" && pwd)
helper=$(cd "$2" && pwd)/contrib/systemd/faxcrier-flag

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
system=$work/system
mkdir "$system"
drives=$("$build/make_sample" "$system")
c=$system/c d=$system/d
flag=$d/ZFAX/FAXIN1.FLG
out=$work/said

failures=0
rows=()
row() { rows+=("$(printf '%-58s %-12s %s' "$1" "$2" "$3")"); }

# Runs the helper as the unit does, with the line's settings and the
# changes of a case (NAME=VALUE ... before the step's own words).
helper_run() {  # step [NAME=VALUE ...] [-- extra words]
  local step=$1
  shift
  local settings=()
  while [ "$#" -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  local words=("$@")
  [ "$step" = take ] && [ "${#words[@]}" -eq 0 ] && words=("$build/faxcrier" 'D:\ZFAX' -H -L -N)
  (cd "${RUN_IN:-$c}" && env -i PATH="$PATH" HOME="$work" FAXCRIER_DRIVES="$drives" FAXCRIER_FLAG="$flag" \
     FD='C:\FD' TZ=UTC TASK= ASAN_OPTIONS=detect_leaks=0 "${settings[@]}" \
     sh "$helper" "$step" faxcrier@fax.service "${words[@]}") >"$out" 2>&1
}

raise_flag() { printf '\r\n' >"$flag"; }

# A bad setting: exit 1, the flag still there, the line that says why.
keeps_flag() {  # case text [NAME=VALUE ...]
  local name=$1 text=$2
  shift 2
  raise_flag
  local rc=0
  helper_run take "$@" || rc=$?
  local got="exit $rc $([ -e "$flag" ] && echo kept || echo taken) $(grep -qF -- "$text" "$out" && echo said || echo silent)"
  if [ "$got" = "exit 1 kept said" ]; then
    row "$name" "kept" ok
  else
    row "$name" "$got" "FAILED (expected exit 1 kept said: $text) $(tr '\n' ' ' <"$out")"
    failures=$((failures + 1))
  fi
}

# A setting FaxCrier accepts: the helper takes the flag.
takes_flag() {  # case [NAME=VALUE ...]
  local name=$1
  shift
  raise_flag
  local rc=0
  helper_run take "$@" || rc=$?
  local got="exit $rc $([ -e "$flag" ] && echo kept || echo taken)"
  if [ "$got" = "exit 0 taken" ]; then
    row "$name" "taken" ok
  else
    row "$name" "$got" "FAILED (expected exit 0 taken) $(tr '\n' ' ' <"$out")"
    failures=$((failures + 1))
  fi
}

waits() {  # case expected-exit [NAME=VALUE ...]
  local name=$1 expected=$2
  shift 2
  [ -n "${NO_FLAG:-}" ] || raise_flag
  local rc=0
  helper_run waiting "$@" || rc=$?
  if [ "$rc" -eq "$expected" ]; then
    row "$name" "exit $rc" ok
  else
    row "$name" "exit $rc" "FAILED (expected $expected) $(tr '\n' ' ' <"$out")"
    failures=$((failures + 1))
  fi
}

takes_flag "the sample system as it is"
takes_flag "a blank after ';' in the drive map" "FAXCRIER_DRIVES=${drives/;/; }"
takes_flag "an empty entry in the drive map" "FAXCRIER_DRIVES=$drives;;"

# The drive map, as FaxCrier reads it.
keeps_flag "drive map: an entry without '=' (…;X)" "has no '='" "FAXCRIER_DRIVES=$drives;X"
keeps_flag "drive map: a letter twice" "maps drive C: twice" "FAXCRIER_DRIVES=$drives;C=$c"
keeps_flag "drive map: no letter (1=…)" "is not a drive letter" "FAXCRIER_DRIVES=$drives;1=$c"
keeps_flag "drive map: a relative directory" "is not an absolute path" "FAXCRIER_DRIVES=$drives;E=system/c"
keeps_flag "drive map: a newline before an entry" "FAXCRIER_DRIVES" "FAXCRIER_DRIVES=$drives;"$'\n'"E=$c"
keeps_flag "drive map: a tab before an entry" "FAXCRIER_DRIVES" "FAXCRIER_DRIVES=$drives;"$'\t'"E=$c"
keeps_flag "drive map: a directory that is not there" "$work/none" "FAXCRIER_DRIVES=$drives;E=$work/none"
keeps_flag "drive map: not set" "FAXCRIER_DRIVES is not set" "FAXCRIER_DRIVES="

# The files the run needs, as the run finds them.
keeps_flag "ZFAX's directory that is not there" "exit code" -- "$build/faxcrier" 'D:\NOWHERE' -H -L -N
mv "$c/FD/INBOUND.HIS" "$work/INBOUND.HIS"
keeps_flag "no inbound history for -H" "INBOUND.HIS not found"
mv "$work/INBOUND.HIS" "$c/FD/INBOUND.HIS"
mv "$d/ZFAX/INFAX/FAX00012.FAX" "$work/FAX00012.FAX"
keeps_flag "no fax file" "The FaxFile was not Found"
mv "$work/FAX00012.FAX" "$d/ZFAX/INFAX/FAX00012.FAX"
keeps_flag "a near miss of an option" "is no option" -- "$build/faxcrier" 'D:\ZFAX' -H -L -N --dryrun

# What only the service knows.
RUN_IN=$work keeps_flag "the working directory on no drive" "working directory"
keeps_flag "the instance is no task number" "no task number" "TASK=main"
keeps_flag "the unit's program is not there" "exit code 127" -- "$work/no-faxcrier" 'D:\ZFAX' -H

# A flag for a fax that a run has announced already: FaxCrier's run would
# say so and write nothing (163); no setting is wrong, the flag goes.
(cd "$c" && FAXCRIER_DRIVES="$drives" FD='C:\FD' TZ=UTC TASK= "$build/faxcrier" 'D:\ZFAX' -H >/dev/null 2>&1) ||
  { row "a run to announce the fax" - "FAILED"; failures=$((failures + 1)); }
takes_flag "the fax stands in the history already (163)"

# A root service on a tree that others own or may write.
if [ "$(id -u)" -eq 0 ] && getent passwd nobody >/dev/null && getent group nogroup >/dev/null; then
  chown nobody "$d"
  keeps_flag "root: a drive another user owns" "belongs to nobody: set User=nobody"
  chown root "$d"
  chown nobody "$d/ZFAX"
  keeps_flag "root: a flag directory another user owns" "belongs to nobody: set User=nobody"
  chown root "$d/ZFAX"
  chmod o+w "$d/ZFAX"
  keeps_flag "root: a flag directory every user may write" "chmod o-w $d/ZFAX"
  chmod o-w "$d/ZFAX"
  chmod o+w "$c"
  keeps_flag "root: a drive every user may write" "chmod o-w $c"
  chmod o-w "$c"
  chgrp nogroup "$c" && chmod g+w "$c"
  keeps_flag "root: a drive the group nogroup may write" "chmod g-w $c"
  chgrp root "$c"
  takes_flag "root: a drive root's own group may write"
  chmod g-w "$c"
else
  row "root: trees that others own or may write" - "skipped: needs root, the user nobody and the group nogroup"
  [ -z "${FAXCRIER_CI:-}" ] || { row "under CI" - "FAILED: CI must run the root cases"; failures=$((failures + 1)); }
fi

# The path unit may name the flag through a linked directory.
ln -s "$d/ZFAX" "$work/zfax-link"
waits "waiting: the path unit's flag through a linked directory" 0 "TRIGGER_PATH=$work/zfax-link/FAXIN1.FLG"
waits "waiting: FAXCRIER_FLAG through a linked directory" 0 "TRIGGER_PATH=$flag" \
  "FAXCRIER_FLAG=$work/zfax-link/FAXIN1.FLG"
waits "waiting: the path unit watches another file" 255 "TRIGGER_PATH=$d/ZFAX/OTHER.FLG"
rm -f "$flag"
NO_FLAG=1 waits "waiting: no flag" 1

printf '%-58s %-12s %s\n' "case" "got" "result"
printf '%s\n' "${rows[@]}"
if [ "$failures" -ne 0 ]; then
  echo "flag helper: $failures case(s) failed"
  exit 1
fi
echo "flag helper: complete"

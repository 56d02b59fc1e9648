#!/bin/bash
# The host trigger end to end, under a real systemd user manager: the
# units and the helper as `cmake --install` puts them, the real faxcrier,
# the sample system written by make_sample, the service's whole sandbox.
#
#   trigger.sh BUILD_DIR SOURCE_DIR
#
# The manager runs as root in a private mount namespace of its own, with a
# private /run (systemd wants /run/systemd/system before it runs as a user
# manager there) and its own runtime directory; nothing of the machine's
# own systemd is touched. Each case prints one row of the table at the end.
set -euo pipefail

# Where it cannot run it skips, except under CI (FAXCRIER_CI set).
skip() {
  echo "$1"
  [ -z "${FAXCRIER_CI:-}" ] || { echo "CI must run the trigger test"; exit 1; }
  exit 77
}
if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || skip "needs root for a private mount namespace"
  for tool in unshare systemctl mount findmnt cmake; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
  [ -x /usr/lib/systemd/systemd ] || skip "systemd is not installed"
  exec unshare --mount --propagation private bash "$0" --inside "$@"
fi
shift
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)

# The service has a private /tmp and /var/tmp and a read-only /home, and the
# build tree may lie in any of them (CI clones wherever it likes). So the
# installed units, the program and the DOS tree live on a tmpfs of this
# namespace's own, mounted over a directory that holds neither the build
# nor the sources.
work_root=
for candidate in /mnt /srv /opt /media; do
  [ -d "$candidate" ] || continue
  case "$build/" in "$candidate"/*) continue ;; esac
  case "$source_dir/" in "$candidate"/*) continue ;; esac
  work_root=$candidate
  break
done
[ -n "$work_root" ] || { echo "no directory to mount the test's tmpfs on"; exit 1; }
mount -t tmpfs -o mode=755 tmpfs "$work_root"
work=$(mktemp -d "$work_root/trigger-test.XXXXXX")
manager=
own_cgroups=()
cleanup() {
  if [ -n "$manager" ]; then
    kill "$manager" 2>/dev/null || true
    wait "$manager" 2>/dev/null || true
  fi
  rm -rf "$work"
  for cg in "${own_cgroups[@]}"; do
    echo $$ >"${cg%/*}/cgroup.procs" 2>/dev/null || true
    find "$cg" -depth -type d -exec rmdir {} + 2>/dev/null || true
  done
}
trap cleanup EXIT

mount -t tmpfs -o mode=755 tmpfs /run
mkdir -p /run/systemd/system /run/user/0
chmod 700 /run/user/0
export XDG_RUNTIME_DIR=/run/user/0 HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
unset DBUS_SESSION_BUS_ADDRESS

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
units=$prefix/lib/systemd/system
# Drop-ins of the test go to the runtime unit directory, which the manager
# reads before the installed units.
dropins=$XDG_RUNTIME_DIR/systemd/user
mkdir -p "$dropins"
# The manager names its units' control groups after the units, below its
# own group: a second manager in the same group (another build's test at
# the same time) would stop this one's services. So this test moves into
# groups of its own first, where the machine lets it (best effort).
while IFS=: read -r _ controllers path; do
  case $controllers in
    "") base=/sys/fs/cgroup ;;
    name=systemd) base=/sys/fs/cgroup/systemd ;;
    *) continue ;;
  esac
  [ -d "$base$path" ] || { [ -z "$controllers" ] && [ -d /sys/fs/cgroup/unified$path ] && base=/sys/fs/cgroup/unified; }
  own=$base${path%/}/faxcrier-trigger.$$
  if mkdir "$own" 2>/dev/null; then
    own_cgroups=("$own" "${own_cgroups[@]}")
    echo $$ >"$own/cgroup.procs" 2>/dev/null || true
  fi
done </proc/self/cgroup
SYSTEMD_UNIT_PATH="$dropins:$units:" /usr/lib/systemd/systemd --user \
  --log-target=console --log-level=notice >"$work/manager.log" 2>&1 &
manager=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/systemd/private" ] && break
  sleep 0.05
done
sc() { systemctl --user --no-pager "$@"; }
sc is-system-running --wait >/dev/null 2>&1 || true

system=$work/system
mkdir "$system"
drives=$("$build/make_sample" "$system")
c=$system/c d=$system/d
flag=$d/ZFAX/FAXIN1.FLG
log=$d/ZFAX/ZFAXIN.LOG
journal=$work/journal.log
: >"$journal"

# Each flag stands for a fax that ZFAX has just logged: before each run
# the newest record of the log becomes a new fax (a minute later), since
# FaxCrier announces each fax once under -H. The script lies on a drive,
# where the sandboxed service can reach it.
next_fax=$d/NEXTFAX.SH
cat >"$next_fax" <<'SCRIPT'
log=$1
count=$(od -An -tu2 -j10 -N2 "$log" | tr -d ' ')
at=$((16 + (count - 1) * 245 + 4))
minute=$(od -An -tu1 -j"$at" -N1 "$log" | tr -d ' ')
printf "\\$(printf %03o $(( (minute + 1) % 60 )))" | dd of="$log" bs=1 seek="$at" conv=notrunc status=none
SCRIPT

failures=0
rows=()
row() { rows+=("$(printf '%-62s %-22s %s' "$1" "$2" "$3")"); }
check() {  # case expected actual [detail]
  if [ "$2" = "$3" ]; then
    row "$1" "$3" ok
  else
    row "$1" "$3" "FAILED (expected $2) ${4:-}"
    failures=$((failures + 1))
  fi
}

# A run of FaxCrier (-H -L -N) writes one netmail and one history entry;
# each case counts them from its start (mark).
messages() { ls "$c/FD/NETMAIL" | grep -c '\.MSG$' || true; }
history_entries() { echo $(( $(stat -c %s "$c/FD/${1:-INBOUND.HIS}") / 102 )); }
mark() { mark_messages=$(messages); mark_history=$(history_entries); }
runs() { echo $(( $(messages) - mark_messages )); }
entries() { echo $(( $(history_entries) - mark_history )); }
mark

# The line's settings, as the manual shows them, plus the test's journal.
# The sample is a system without task numbers (INBOUND.HIS): TASK= empty.
line_dropin() {  # instance [extra lines]
  local instance=$1
  shift
  mkdir -p "$dropins/faxcrier@$instance.service.d"
  {
    echo "[Service]"
    echo "ReadWritePaths=$c $d"
    echo "WorkingDirectory=$c"
    echo "Environment=\"FAXCRIER_DRIVES=$drives\""
    echo "Environment=FAXCRIER_FLAG=$flag"
    echo "Environment=TZ=UTC"
    [ "$instance" = fax ] && echo "Environment=TASK="
    # A sanitizer build's LeakSanitizer stops the world with ptrace, which
    # the service's system-call filter denies; the other tests look for leaks.
    echo "Environment=ASAN_OPTIONS=detect_leaks=0"
    echo "StandardOutput=append:$journal"
    echo "StandardError=append:$journal"
    # The new fax comes before the flag helper has FaxCrier check the
    # settings, as ZFAX logs it before the batch raises the flag: the
    # unit's own step is given again after it.
    echo "ExecStartPre="
    [ -n "${SAME_FAX:-}" ] || echo "ExecStartPre=/bin/sh $next_fax $log"
    grep '^ExecStartPre=' "$units/faxcrier@.service"
    printf '%s\n' "$@"
  } >"$dropins/faxcrier@$instance.service.d/line.conf"
  mkdir -p "$dropins/faxcrier@$instance.path.d"
  printf '[Path]\nPathExists=\nPathExists=%s\n' "${PATH_FLAG:-$flag}" \
    >"$dropins/faxcrier@$instance.path.d/flag.conf"
  sc daemon-reload
}

# Waits until no job is queued and the service is inactive or failed, four
# times in a row a quarter second apart, so that a run the path unit starts
# right after another is waited for as well. A systemctl that does not
# answer (a manager slowed down by a busy machine) counts as not at rest.
settle() {  # service
  local calm=0 jobs state
  for _ in $(seq 480); do
    if jobs=$(sc list-jobs --no-legend 2>/dev/null) && [ -z "$jobs" ] &&
       state=$(sc show -P ActiveState "$1" 2>/dev/null) &&
       { [ "$state" = inactive ] || [ "$state" = failed ]; }; then
      calm=$((calm + 1))
      [ "$calm" -ge 4 ] && return 0
    else
      calm=0
    fi
    sleep 0.25
  done
  echo "$1 did not come to rest"
  return 1
}

raise_flag() { printf '\r\n' >"$flag"; }

# 1. A fresh system: the units are installed, nothing is set. A start by
#    hand does nothing and does not fail.
sc start faxcrier@1.service 2>/dev/null || true
settle faxcrier@1.service
check "fresh system, service started by hand: runs" 0 "$(runs)"
check "fresh system, service started by hand: unit failed" no \
  "$(sc is-failed --quiet faxcrier@1.service && echo yes || echo no)"
check "fresh system, path unit enabled and started: state" waiting \
  "$(sc enable --now faxcrier@1.path >/dev/null 2>&1; sc show -P SubState faxcrier@1.path)"
sc stop faxcrier@1.path

# 2. The line set up; one flag, one run.
line_dropin fax
mark
sc start faxcrier@fax.path
raise_flag
settle faxcrier@fax.service
check "one flag: runs (netmails written)" 1 "$(runs)"
check "one flag: history entries added" 1 "$(entries)"
check "one flag: flag left" no "$([ -e "$flag" ] && echo yes || echo no)"
check "one flag: unit result" success "$(sc show -P Result faxcrier@fax.service)" "$(tr "\n" " " <"$journal")"

# A flag raised although the log holds no new fax: the run finds the fax
# in the history, writes nothing and ends with 163, which is no failure.
SAME_FAX=1 line_dropin fax
mark
raise_flag
settle faxcrier@fax.service
check "a flag, no new fax (163): runs" 0 "$(runs)"
check "a flag, no new fax (163): unit result, exit code, flag" "success 163 gone" \
  "$(sc show -P Result faxcrier@fax.service) $(sc show -P ExecMainStatus faxcrier@fax.service) $([ -e "$flag" ] && echo kept || echo gone)" \
  "$(tr "\n" " " <"$journal")"
line_dropin fax

# 3. Whatever touches the log starts nothing.
mark
touch "$log"
sleep 1; settle faxcrier@fax.service
check "touch of ZFAXIN.LOG: runs" 0 "$(runs)"
chmod 600 "$log"; chmod 644 "$log"
sleep 1; settle faxcrier@fax.service
check "chmod of ZFAXIN.LOG: runs" 0 "$(runs)"
cp "$log" "$work/log.copy" && cat "$work/log.copy" >"$log"
sleep 1; settle faxcrier@fax.service
check "ZFAXIN.LOG rewritten unchanged: runs" 0 "$(runs)"

# 4. A flag raised while a run is going gets one more run. The run is made
#    slow after the flag is taken, where a new fax may come in.
line_dropin fax "ExecStartPre=/bin/sleep 2"
mark
raise_flag
for _ in $(seq 100); do [ -e "$flag" ] || break; sleep 0.05; done
check "flag taken, run going: service state" activating "$(sc show -P ActiveState faxcrier@fax.service)"
raise_flag
settle faxcrier@fax.service
check "flag raised while a run is going: runs" 2 "$(runs)"
check "flag raised while a run is going: history entries" 2 "$(entries)"
line_dropin fax

# 5. A flag raised while the host trigger was down is announced when it
#    comes up (PathExists= holds at start), once.
sc stop faxcrier@fax.path
mark
raise_flag
sleep 0.5
check "flag raised while the path unit is stopped: runs meanwhile" 0 "$(runs)"
sc start faxcrier@fax.path
settle faxcrier@fax.service
check "... then the path unit started: runs" 1 "$(runs)"

# 6. A line with a task number: the instance is the task, the entry goes
#    to that task's history file, and line 2's flag starts only line 2.
cp "$c/FD/INBOUND.HIS" "$c/FD/INB2.HIS"
cp "$c/FD/LASTCALL.FD" "$c/FD/LASTC2.FD"
saved_flag=$flag
flag=$d/ZFAX/FAXIN2.FLG
line_dropin 2
sc start faxcrier@2.path
mark
his2=$(history_entries INB2.HIS)
raise_flag
settle faxcrier@2.service
settle faxcrier@fax.service
check "line 2 (TASK=2), its flag: runs" 1 "$(runs)"
check "line 2: entries added to INB2.HIS" 1 $(( $(history_entries INB2.HIS) - his2 ))
check "line 2: entries added to INBOUND.HIS" 0 "$(entries)"
sc stop faxcrier@2.path
flag=$saved_flag

# 7. The service's own checks of its settings: each stops the run before
#    FaxCrier, says why, fails the unit and keeps the flag.
setting_fails() {  # case text-in-journal [drop-in lines]
  local name=$1 text=$2
  shift 2
  sc stop faxcrier@fax.path
  sc reset-failed faxcrier@fax.service faxcrier@fax.path 2>/dev/null || true
  line_dropin fax "$@"
  : >"$journal"
  raise_flag
  mark
  sc start faxcrier@fax.service 2>/dev/null || true
  settle faxcrier@fax.service
  local said=no
  grep -qF -- "$text" "$journal" && said=yes
  check "setting: $name: runs" 0 "$(runs)"
  check "setting: $name: unit, message, flag" "failed said=yes kept" \
    "$(sc is-failed faxcrier@fax.service) said=$said $([ -e "$flag" ] && echo kept || echo gone)" \
    "$(tr '\n' ' ' <"$journal")"
}
# The drop-in's lines come after the line's own; an empty assignment resets.
setting_fails "no drive map" "FAXCRIER_DRIVES is not set" "Environment=FAXCRIER_DRIVES="
setting_fails "a drive not in ReadWritePaths" "drive C: $c is read-only for this service" "ReadWritePaths=" "ReadWritePaths=$d"
setting_fails "working directory on no drive" "working directory" "WorkingDirectory=$work"
setting_fails "the instance is no task number" "no task number" "Environment=TASK=main"
chown nobody "$d/ZFAX"
setting_fails "root on a tree another user owns" "set User=nobody"
chown root "$d/ZFAX"
# FaxCrier's own check of the settings, and a flag every user may raise.
setting_fails "a malformed drive map" "has no '='" "Environment=\"FAXCRIER_DRIVES=$drives;X\""
chmod o+w "$d/ZFAX"
setting_fails "root, a flag directory every user may write" "chmod o-w $d/ZFAX"
chmod o-w "$d/ZFAX"
# Mended: the kept flag is announced, once.
line_dropin fax
sc reset-failed faxcrier@fax.service faxcrier@fax.path 2>/dev/null || true
mark
sc start faxcrier@fax.path
settle faxcrier@fax.service
check "setting mended, path unit started again: runs" 1 "$(runs)"

# 8. A path unit that watches another file than the service's flag ends
#    up failed after a few skipped starts: never a run without a flag.
rm -f "$flag"
sc reset-failed faxcrier@fax.service faxcrier@fax.path 2>/dev/null || true
: >"$journal"
PATH_FLAG=$d/ZFAX/OTHER.FLG line_dropin fax
printf '\r\n' >"$d/ZFAX/OTHER.FLG"
mark
sc start faxcrier@fax.path
sleep 1; settle faxcrier@fax.service
check "path unit watches another file than FAXCRIER_FLAG: runs" 0 "$(runs)"
check "path unit watches another file than FAXCRIER_FLAG: path unit" failed \
  "$(sc is-failed faxcrier@fax.path || true)"
rm -f "$d/ZFAX/OTHER.FLG"

# 9. The README's batch line itself, run by DOSBox on the same drive: it
#    raises the flag, the host takes it and runs FaxCrier; the batch
#    waits until the flag is gone (RESCAN lets DOSBox see that) and
#    raises it once more, for a second fax.
if command -v dosbox >/dev/null 2>&1; then
  sc reset-failed faxcrier@fax.service faxcrier@fax.path 2>/dev/null || true
  line_dropin fax
  sc start faxcrier@fax.path
  mark
  printf '%s\r\n' '@ECHO OFF' 'ECHO.>D:\ZFAX\FAXIN1.FLG' ':WAIT' 'RESCAN >NUL' \
    'IF EXIST D:\ZFAX\FAXIN1.FLG GOTO WAIT' 'ECHO.>D:\ZFAX\FAXIN1.FLG' >"$d/FAXBATCH.BAT"
  printf '[sdl]\noutput=surface\n[mixer]\nnosound=true\n[autoexec]\nmount d "%s"\nd:\ncall D:\\FAXBATCH.BAT\nexit\n' \
    "$d" >"$work/dosbox.conf"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 60 \
    dosbox -noconsole -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 || true
  rm -f "$d/FAXBATCH.BAT"
  settle faxcrier@fax.service
  check "DOSBox runs the batch line twice: runs" 2 "$(runs)" "$(tail -n 3 "$work/dosbox.log")"
else
  row "DOSBox runs the batch line twice" - "skipped: dosbox is not installed"
fi

echo
printf '%-62s %-22s %s\n' "case" "got" "result"
printf '%s\n' "${rows[@]}"
if [ "$failures" -ne 0 ]; then
  echo
  echo "--- service output ---"; cat "$journal"
  echo "--- manager ---"; tail -n 40 "$work/manager.log"
  echo "trigger: $failures case(s) failed"
  exit 1
fi
echo "trigger: complete"

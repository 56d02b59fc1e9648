#!/bin/sh
# HACKING.md is the map of the code; what a program can check of it is
# checked here, so that the map cannot drift from the code unnoticed:
# - every field of RunState (src/driver/run_state.h) is named in the map's
#   "The run state", and every name that section lists is a field, or a
#   type or function the sources declare;
# - the platform's rooms the map names are the folders of src/platform;
# - the arrows the map draws between the folders are those of
#   tests/wall/allowed_arrows, no more and no fewer;
# - every file and folder the map names exists, and the test folders hold
#   what it says: each folder of tests/ is named, the end-to-end tests run
#   the real program.
# Prints each breach and fails when there is one.
set -u
root=${1:?usage: map_check.sh <source-dir>}
cd "$root" || exit 1
map=HACKING.md
[ -r "$map" ] || { echo "map check: $map is missing"; exit 1; }
breaches=$(mktemp)
trap 'rm -f "$breaches"' EXIT
breach() { echo "$*" >>"$breaches"; }

# A section of the map: from its heading to the next heading.
section() {
  awk -v h="$1" '$0 == h { on = 1; next } on && /^#/ { exit } on { print }' "$map"
}

# --- The run state -------------------------------------------------------
# The fields: the declarations inside struct RunState, functions and
# comments left out.
fields=$(awk '
  /^struct RunState \{/ { on = 1; next }
  on && /^\};/ { exit }
  on {
    sub(/\/\/.*/, "")
    if ($0 ~ /\(/ || $0 !~ /;/) next
    sub(/ = [^;]*;/, ";"); sub(/\{[^}]*\};/, ";")
    if (match($0, /[A-Za-z_][A-Za-z0-9_]*;/)) print substr($0, RSTART, RLENGTH - 1)
  }' src/driver/run_state.h | sort -u)
[ -n "$fields" ] || breach "src/driver/run_state.h: no field of RunState found"
run_state=$(section "### The run state")
listed=$(printf '%s\n' "$run_state" | grep -o '`[A-Za-z_][A-Za-z0-9_.]*`' | tr -d '`' | sort -u)
for f in $fields; do
  printf '%s\n' "$listed" | grep -qx "$f" || breach "$map: the run state's field $f is not named in \"The run state\""
done
# A name the list gives is a field (or a field's member: fax.FaxFilePath),
# or else a type or function that a header of src declares.
declared() {
  grep -rqE "(struct|class|enum class|using) $1\b|[A-Za-z_&*>] $1\(" src --include='*.h'
}
for name in $(printf '%s\n' "$run_state" | sed -n '/^- /,/^$/p' | grep -o '`[A-Za-z_][A-Za-z0-9_.]*`' | tr -d '`' | sort -u); do
  head=${name%%.*}
  printf '%s\n' "$fields" | grep -qx "$head" && continue
  declared "$name" || breach "$map: \"The run state\" lists $name, which is no field of RunState"
done

# --- The rooms -----------------------------------------------------------
rooms=$(find src/platform -mindepth 1 -maxdepth 1 -type d | sed 's|^src/platform/||' | sort)
for room in $rooms; do
  grep -q "platform/$room/" "$map" || breach "$map: the room src/platform/$room/ is not named"
done
for room in $(grep -o 'platform/[a-z_]*/' "$map" | sed 's|platform/||; s|/||' | sort -u); do
  [ -d "src/platform/$room" ] || breach "$map: names the room platform/$room/, which does not exist"
done

# --- The arrows ----------------------------------------------------------
# The drawing under "The arrows between the folders": "from -> to, to"
# lines, a list continued on the next line after a comma; the words after
# a wide gap are the reason.
drawn=$(section "### The arrows between the folders" | awk '
  /^    / {
    line = $0; sub(/^ +/, "", line)
    if (match(line, /^[a-z_]+ *->/)) {
      from = line; sub(/ *->.*/, "", from)
      line = substr(line, RLENGTH + 1); more = 1
    } else if (match(line, /^->/)) {
      line = substr(line, 3); more = 1
    } else if (!more) next
    sub(/^ +/, "", line)
    sub(/  +.*/, "", line)
    more = line ~ /,$/
    n = split(line, to, /, */)
    for (i = 1; i <= n; i++)
      if (to[i] != "" && to[i] != "nothing above it") print from " " to[i]
  }
  !/^    / { more = 0 }' | sort -u)
allowed=$(sed -e 's/#.*//' tests/wall/allowed_arrows | awk 'NF >= 2 { print $1 " " $2 }' | sort -u)
printf '%s\n' "$allowed" | while read -r from to; do
  printf '%s\n' "$drawn" | grep -qxF "$from $to" || breach "$map: the arrow $from -> $to of tests/wall/allowed_arrows is not drawn"
done
printf '%s\n' "$drawn" | while read -r from to; do
  printf '%s\n' "$allowed" | grep -qxF "$from $to" || breach "$map: draws $from -> $to, which tests/wall/allowed_arrows does not allow"
done

# --- Files, folders and the tests ---------------------------------------
# A path the map names is taken from the top, from src/ or from
# src/platform/ (as the map writes "host/paths.cc"); one that none of them
# holds is a breach. Build outputs and the peers' folder are not the tree's.
paths=$(grep -oE '`[A-Za-z0-9_./-]+/[A-Za-z0-9_./-]*`|(src|tests|tools|docs|cmake|fuzz|bench|contrib)/[A-Za-z0-9_./-]+' "$map" |
  tr -d '`' | sed 's/[.,:;)]*$//' | grep -vE '^(build|\.\./|/)|FAXCRIER|\*' | sort -u)
for p in $paths; do
  [ -e "$p" ] || [ -e "src/$p" ] || [ -e "src/platform/$p" ] || breach "$map: names $p, which does not exist"
done
for dir in $(find tests -mindepth 1 -maxdepth 1 -type d | sort); do
  grep -q "$dir" "$map" || breach "$map: the test folder $dir is not named"
done
for f in tests/e2e/*_test.cc; do
  grep -qE '#include "(testing/run_binary\.h|stress/host_tree\.h)"' "$f" ||
    breach "$f: an end-to-end test that does not run the real program"
done

count=$(wc -l <"$breaches")
if [ "$count" -ne 0 ]; then
  cat "$breaches"
  echo "map check: $count breaches"
  exit 1
fi
n_fields=$(printf '%s\n' "$fields" | grep -c .)
n_rooms=$(printf '%s\n' "$rooms" | grep -c .)
n_arrows=$(printf '%s\n' "$drawn" | grep -c .)
n_paths=$(printf '%s\n' "$paths" | grep -c .)
echo "map check: $n_fields RunState fields named, $n_rooms rooms, $n_arrows arrows as allowed, $n_paths paths that exist, no breach"

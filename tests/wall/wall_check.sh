#!/bin/sh
# The wall between the program and the machine it runs on: only
# src/platform knows the host or DOS, and src/platform leans on nothing
# above it. Every source outside src/platform compiles unchanged into the
# Linux program and the DOS program, so it may not include a host header,
# call the C library's I/O, time or environment, test the target in the
# preprocessor, or unwind with exceptions (the DOS program has none).
# Above the platform, a folder includes another folder's header only where
# allowed_arrows, kept beside this script, has a line for it.
# Prints each breach as file:line: what, and fails when there is one.
set -u
src=${1:?usage: wall_check.sh <src-dir>}
allowed="$(cd "$(dirname "$0")" && pwd)/allowed_arrows"
[ -r "$allowed" ] || { echo "wall check: $allowed is missing"; exit 1; }
cd "$src" || exit 1
breaches=$(mktemp)
used=$(mktemp)
trap 'rm -f "$breaches" "$used"' EXIT

above=$(find . -path ./platform -prune -o \( -name '*.h' -o -name '*.cc' \) -print | sort)
platform=$(find ./platform \( -name '*.h' -o -name '*.cc' -o -name '*.S' -o -name '*.s' \) | sort)

host_headers='<(unistd|fcntl|dirent|termios|signal|poll|time|link|dlfcn|pthread|errno|stdio|stdlib|setjmp)\.h>|<(sys|linux|asm|bits)/|<(cstdio|cstdlib|csignal|ctime|cerrno|csetjmp|chrono|thread|mutex|fstream|iostream|filesystem|random|locale|clocale)>'
c_library='(^|[^A-Za-z0-9_:.>])(std::)?(getenv|setenv|putenv|fopen|fclose|fread|fwrite|fprintf|printf|puts|fputs|perror|open|close|read|write|unlink|rename|exit|_exit|abort|time|clock|clock_gettime|localtime|gmtime|mktime|strftime|signal|raise|system|popen)[ ]*\('
target_test='^[ ]*#[ ]*(if|ifdef|ifndef|elif)\b.*(__linux__|__unix__|__unix|__APPLE__|_WIN32|__MSDOS__|__DOS__|__DJGPP__|__i386__|__x86_64__|FAXCRIER_DOS|FAXCRIER_HOST)'
unwinding='(^|[^A-Za-z0-9_])(try|catch|throw)([^A-Za-z0-9_]|$)'

# Lines of code only: comments and the texts inside quotes do not count.
code_lines() {
  sed -e 's://.*$::' -e 's/"\([^"\\]\|\\.\)*"/""/g' "$1" | grep -n . | sed 's/^\([0-9]*\):/\1:/'
}

for f in $above; do
  grep -nE "^[ ]*#[ ]*include[ ]*($host_headers)" "$f" | sed "s|^|$f:|; s|\$| (a host header above the platform)|" >>"$breaches"
  code_lines "$f" | grep -E "$c_library" | sed "s|^|$f:|; s|\$| (the C library's I/O, time or environment above the platform)|" >>"$breaches"
  grep -nE "$target_test" "$f" | sed "s|^|$f:|; s|\$| (a target test above the platform)|" >>"$breaches"
  code_lines "$f" | grep -E "$unwinding" | sed "s|^|$f:|; s|\$| (exceptions above the platform)|" >>"$breaches"
done
# The allowed arrows, "from to" a line, comments and reasons dropped.
arrows=$(sed -e 's/#.*//' "$allowed" | awk 'NF >= 2 { print $1 " " $2 }')
for f in $above; do
  from=${f#./}
  from=${from%%/*}
  grep -nE '^[ ]*#[ ]*include[ ]*"[A-Za-z0-9_]+/' "$f" | sed -E 's|^([0-9]+):[ ]*#[ ]*include[ ]*"([^"]*)".*|\1 \2|' |
    while read -r line header; do
      to=${header%%/*}
      [ "$to" = "$from" ] && continue
      if printf '%s\n' "$arrows" | grep -qxF "$from $header"; then
        echo "$from $header" >>"$used"
      elif printf '%s\n' "$arrows" | grep -qxF "$from $to"; then
        echo "$from $to" >>"$used"
      else
        echo "$f:$line: $from includes $header (no arrow $from -> $to in tests/wall/allowed_arrows)" >>"$breaches"
      fi
    done
done
# The list stays the map: an arrow no include takes is taken out of it.
printf '%s\n' "$arrows" | while read -r from to; do
  grep -qxF "$from $to" "$used" || echo "tests/wall/allowed_arrows: $from -> $to is allowed but no include takes it" >>"$breaches"
done

for f in $platform; do
  grep -nE '^[ ]*#[ ]*include[ ]*"' "$f" | grep -vE '#[ ]*include[ ]*"platform/' |
    sed "s|^|$f:|; s|\$| (the platform includes something above it)|" >>"$breaches"
done

# The platform's rooms: the shared services (platform/*.h) under every
# room; host/, memory/, overlay/ and dos/ each include the shared headers
# and their own, never another room's, so host and DOS never meet and
# the test platforms lean only on the interfaces. One arrow between rooms:
# the host lays the dry run's overlay over its own files.
for f in $platform; do
  rel=${f#./platform/}
  case $rel in */*) room=${rel%%/*} ;; *) room= ;; esac
  grep -nE '^[ ]*#[ ]*include[ ]*"platform/' "$f" | sed -E 's|^([0-9]+):[ ]*#[ ]*include[ ]*"platform/([^"]*)".*|\1 \2|' |
    while read -r line header; do
      case $header in
        */*) to=${header%%/*} ;;
        *) continue ;;
      esac
      [ "$to" = "$room" ] && continue
      [ "$room $to" = "host overlay" ] && continue
      echo "$f:$line: the room ${room:-platform} includes platform/$header (another room)" >>"$breaches"
    done
done
rooms=$(find ./platform -mindepth 1 -maxdepth 1 -type d | sed 's|^./platform/||' | sort | paste -sd' ' -)

count=$(wc -l <"$breaches")
n_above=$(printf '%s\n' "$above" | grep -c .)
n_platform=$(printf '%s\n' "$platform" | grep -c .)
if [ "$count" -ne 0 ]; then
  cat "$breaches"
  echo "wall check: $count breaches"
  exit 1
fi
n_arrows=$(printf '%s\n' "$arrows" | grep -c .)
echo "wall check: $n_above files above the platform, $n_platform in it (rooms: $rooms), $n_arrows allowed arrows, no breach"

#!/bin/bash
# Lists the functions of the given folders (game/ by default) longer than a limit (150 lines by
# default), longest first, from ctags' function extents (first line to last line). Exits 1 when
# there is one. Usage: scripts/function-lengths.sh [LIMIT] [FOLDER...]
set -o pipefail
limit=${1:-150}
[ $# -gt 0 ] && shift
[ $# -eq 0 ] && set -- game
ctags -R --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat='%{end} %{line} %{input} %{scope}::%{name}' "$@" |
  awk -v limit="$limit" '$1 != "-" && $1 - $2 + 1 > limit {
           name = $4; sub(/^(__anon[0-9a-f]*)?::/, "", name); gsub(/__anon[0-9a-f]*::/, "", name)
           printf "%d %s:%d %s\n", $1 - $2 + 1, $3, $2, name; found = 1 }
       END { exit found ? 1 : 0 }' | sort -rn

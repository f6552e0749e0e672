#!/usr/bin/env bash
# A reader's tools find the platform's calls: Universal Ctags run over os2/
# lists every function that os2/include/os2/*.h declares and the platform
# defines, at the file and line where the debug information of the built
# libraries says it is defined (in the file it was compiled from, when they
# carry no line of it there).
# Exits 77 (skipped) without Universal Ctags.
# Usage: api_tags_test.sh SOURCE_DIR LIBRARY...
set -euo pipefail
source=$1
shift
if ! ctags --version 2>/dev/null | grep -q '^Universal Ctags'; then
  echo "skipped: Universal Ctags (universal-ctags) is not installed"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/api-tags-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
format='--_xformat=%{scope}|%{name}|%{input}|%{line}'
qualify='{ print ($1 == "" ? $2 : $1 "::" $2) "|" $3 ":" $4 }'

# Declared: the qualified names of the public headers' prototypes.
(cd "$source" && ctags -x --kinds-C++=p --language-force=C++ "$format" os2/include/os2/*.h) |
  awk -F'|' "$qualify" | cut -d'|' -f1 | sort -u > "$work/declared"

# Defined: each global function of the libraries, as "name|file:line" (the
# file relative to the source tree). Where the debug information has no line,
# or places the function in another file than its object's source (clang
# names the declaration of a member function), only the source's name is
# known: "name|@source.cpp".
nm -l -C --defined-only "$@" | awk -F'\t' -v root="$source/" '
  /^[^ ]+\.o:$/ { object = substr($0, 1, length($0) - 3); next }
  $1 ~ /^[0-9a-f]+ T / {
    name = substr($1, index($1, " T ") + 3)
    name = substr(name, 1, index(name, "(") - 1)
    where = $2
    if (index(where, root) == 1) where = substr(where, length(root) + 1)
    file = where
    sub(/:[0-9]+$/, "", file)
    n = split(file, parts, "/")
    if (where !~ /:[0-9]+$/ || parts[n] != object) where = "@" object
    print name "|" where
  }' | sort -u > "$work/defined"

# Tagged: every function definition that ctags finds, as "name|file:line".
(cd "$source" && ctags -R -x --kinds-C++=f --languages=C++ "$format" os2) | awk -F'|' "$qualify" |
  sort -u > "$work/tagged"

checked=0 missing=()
while IFS='|' read -r name where; do
  grep -qxF "$name" "$work/declared" || continue
  checked=$((checked + 1))
  if [[ $where == @* ]]; then
    grep -qE "^$name\|(.*/)?${where#@}:" "$work/tagged" || missing+=("$name, defined in ${where#@}")
  else
    grep -qxF "$name|$where" "$work/tagged" || missing+=("$name, defined at $where")
  fi
done < "$work/defined"

if ((checked == 0)); then
  echo "FAIL: no declared function found among the libraries' definitions" >&2
  exit 1
fi
if ((${#missing[@]})); then
  echo "FAIL: ctags -R os2 does not list these public functions at their definitions:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "ctags lists all $checked public functions that the platform defines at their definitions"

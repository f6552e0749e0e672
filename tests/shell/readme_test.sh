#!/usr/bin/env bash
# Runs every `sh` block of README.md as a person pasting it would: in a copy
# of the source tree (its build directory the build under test), each block in
# a shell of its own, with a fresh HOME and TMPDIR. A block whose comment says
# "after ./check" is skipped when the build has no benchmarks.
# Usage: readme_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/readme-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/home" "$work/tmp" "$work/blocks"
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/tree" -xf -
ln -s "$build" "$work/tree/build"

awk -v dir="$work/blocks" '
  /^```sh$/ { n++; file = sprintf("%s/%02d.sh", dir, n); inside = 1; next }
  /^```/ { inside = 0; next }
  inside { print > file }' "$source/README.md"
blocks=("$work"/blocks/*.sh)
[ -e "${blocks[0]}" ] || { echo "FAIL: README.md has no sh blocks" >&2; exit 1; }

failed=0
for block in "${blocks[@]}"; do
  if grep -q '^# after ./check$' "$block" && ! compgen -G "$build/bin/*_bench" >/dev/null; then
    echo "skipped (no benchmarks in this build): $(head -n 2 "$block" | tail -n 1)"
    continue
  fi
  if (cd "$work/tree" && env -u OS2_PREFIX -u OS2_DISPLAY -u OS2_SCRIPT -u OS2_TRANSCRIPT -u OS2_RECORD \
        -u DISPLAY -u XDG_CACHE_HOME HOME="$work/home" TMPDIR="$work/tmp" timeout 300 bash -euo pipefail "$block") \
        > "$block.log" 2>&1; then
    echo "ok: $(sed -n 2p "$block")"
  else
    echo "FAIL: this block of README.md:" >&2
    cat "$block" >&2
    echo "--- its output:" >&2
    cat "$block.log" >&2
    failed=1
  fi
done
exit "$failed"

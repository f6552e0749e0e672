#!/usr/bin/env bash
# scripts/run-demo's summary names the directory the person chose and the
# installer's log only when this run wrote one: the demo answers (C:\VNDRL),
# then answers that choose another directory, each headless in a fresh prefix.
# Usage: run_demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/run-demo-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/out" >&2; exit 1; }

run() {
  env -u DISPLAY -u OS2_DISPLAY -u OS2_SCRIPT -u OS2_TRANSCRIPT -u OS2_RECORD \
    OS2_PREFIX="$work/prefix-$1" XDG_CACHE_HOME="$work/cache" BUILD_DIR="$build" DEMO_ANSWERS="$2" \
    TMPDIR="$work" \
    timeout 120 "$source/scripts/run-demo" > "$work/out" 2>&1 || fail "run-demo ended with $?"
}

run default ""
grep -qF -- '--- files installed in C:\VNDRL (' "$work/out" || fail "the default directory is not named"
grep -q '^README  ' "$work/out" || fail "the installed README is not listed"
! grep -q "installer's log" "$work/out" || fail "a setup.log that this run did not write is named"

# Again into the same prefix: C:\VNDRL is there, so nothing asks to create it.
run default ""
grep -qF -- '--- files installed in C:\VNDRL (' "$work/out" || fail "a second installation into C:\VNDRL"

cat > "$work/elsewhere.script" <<'SCRIPT'
timeout 60
wait window "Select Installation Directory"
clear 1280
type 1280 "C:\Apps\Vnd"
press id 1
wait msgbox "The specified path does not exist, would you like to create it?"
reply yes
wait msgbox "Installation of Vandrel for OS/2 completed successfully!"
reply ok
SCRIPT
run elsewhere "$work/elsewhere.script"
grep -qF -- "--- files installed in C:\\Apps\\Vnd ($work/prefix-elsewhere/drive_c/Apps/Vnd):" "$work/out" ||
  fail "the chosen directory is not named"
! grep -qF 'VNDRL' "$work/out" || fail "the summary names C:\\VNDRL after an installation elsewhere"
echo ok

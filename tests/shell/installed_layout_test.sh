#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, then each program run from there:
# an lzss round trip, the desktop viewer's version, a medium made by mkmedia (a large section, as only this
# installer reads), and the installer headless on that medium.
# Usage: installed_layout_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/installed-layout.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/usr" >/dev/null
for path in bin/install bin/lzss bin/mkmedia bin/desktop bin/installed share/doc/vandrel_os2/README.md share/doc/vandrel_os2/script.md \
            share/man/man1/lzss.1 share/man/man1/mkmedia.1 share/man/man1/desktop.1 share/man/man1/installed.1; do
  [ -e "$work/usr/$path" ] || fail "$path is not installed"
done
grep -q '^\.TH LZSS 1 .*[0-9]\.[0-9]' "$work/usr/share/man/man1/lzss.1" || fail "the lzss man page has no version"
bin=$work/usr/bin

# lzss, both ways.
head -c 200000 "$bin/install" > "$work/sample"
"$bin/lzss" -c "$work/sample" "$work/sample.lz_"
"$bin/lzss" -d "$work/sample.lz_" "$work/sample.out"
cmp "$work/sample" "$work/sample.out" || fail "lzss round trip"
"$bin/lzss" --version | grep -q '^lzss (Vandrel for OS/2) ' || fail "lzss --version"
"$bin/desktop" --version | grep -q '^desktop (Vandrel for OS/2) ' || fail "desktop --version"

# mkmedia: 120 files in one directory take more than 1024 bytes of names.
tree=$work/tree
mkdir -p "$tree/DATA"
printf 'program\r\n' > "$tree/VANDREL.EXE"
printf 'read me\r\n' > "$tree/README"
for i in $(seq 1000 1119); do seq "$i" $((i + 300)) > "$tree/DATA/FILE$i.DAT"; done
if "$bin/mkmedia" "$tree" "$work/refused" 2> "$work/refusal"; then fail "mkmedia took a large section unasked"; fi
grep -q -- '--large-sections' "$work/refusal" || fail "the refusal does not say how to lift it"
"$bin/mkmedia" --large-sections "$tree" "$work/medium" > "$work/summary"
grep -q '^.*: 122 files, .* bytes in, .* bytes on the medium, .* compressed, ' "$work/summary" ||
  fail "mkmedia summary: $(cat "$work/summary")"

# The installer, headless, with the installed example answers.
export OS2_PREFIX=$work/os2 XDG_CACHE_HOME=$work/cache
mkdir -p "$OS2_PREFIX"
echo "D: $work/medium" > "$OS2_PREFIX/drives"
(cd "$work/medium" &&
  OS2_DISPLAY=headless OS2_SCRIPT=$work/usr/share/doc/vandrel_os2/examples/answers.script \
    OS2_TRANSCRIPT=$work/transcript timeout 120 "$bin/install") || fail "install: $(cat "$work/transcript")"
diff -r "$tree" "$OS2_PREFIX/drive_c/VNDRL" || fail "the installed tree differs from the source tree"
"$bin/installed" verify 'C:\VNDRL' > "$work/verify" || fail "installed verify: $(cat "$work/verify")"
grep -q '^VNDRL (completed): 122 intact, 0 changed, 0 missing; 3 objects there, 0 missing$' "$work/verify" ||
  fail "installed verify: $(cat "$work/verify")"
echo "installed layout: ok"

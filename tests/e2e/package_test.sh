#!/usr/bin/env bash
# Makes the Debian package as `make package` does (dpkg-buildpackage from
# debian/, in a folder of the build tree), checks it and its -dbgsym package
# with lintian --pedantic, looks inside it, and unpacks it into a throwaway
# root, where it checks what the package installs and runs the package's own
# autopkgtest (debian/tests/installed-programs) against it; the program also
# starts through its desktop entry with a fresh home folder
# (desktop_entry_test.py). Nothing is installed on the machine.
#
# usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

src=$(realpath "$1")
build=$(realpath "$2")
out="$build/package-test"
tmp=$(mktemp -d -t qvx-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
mkdir -p "$HOME"

fail() {
  echo "package: FAILED: $*" >&2
  exit 1
}

# ccache, where there is one, shares the compiler's work with earlier runs.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
timeout 1500 make -C "$src" package PACKAGE_BUILD="$out" JOBS="${JOBS:-2}" \
  >"$tmp/make.log" 2>&1 || { tail -50 "$tmp/make.log" >&2; fail "make package failed"; }
shopt -s nullglob
debs=("$out"/qvxkeywords_*.deb)
dbgsyms=("$out"/qvxkeywords-dbgsym_*.deb)
shopt -u nullglob
[[ ${#debs[@]} -eq 1 ]] || fail "expected one qvxkeywords .deb in $out, found: ${debs[*]-none}"
[[ ${#dbgsyms[@]} -eq 1 ]] || fail "expected one -dbgsym package in $out, found: ${dbgsyms[*]-none}"
deb=${debs[0]}

# lintian with its pedantic checks: no error and no warning in either package.
timeout 300 lintian --pedantic --display-info --display-experimental --fail-on error,warning "$deb" "${dbgsyms[0]}" >"$tmp/lintian.log" 2>&1 ||
  fail "lintian reports errors or warnings: $(cat "$tmp/lintian.log")"

# The runtime dependencies: what dpkg-shlibdeps finds (the Qt widgets
# library among them), the pane's font and the SVG icon engine.
info=$(timeout 20 dpkg-deb -I "$deb")
depends=$(grep -E '^ Depends:' <<<"$info") || fail "no Depends line in the package: $info"
for package in libqt6widgets6 libqt6svg6 fonts-liberation; do
  grep -qE "(^|[ ,])$package([ ,(]|\$)" <<<"${depends#*:}" ||
    fail "Depends lacks $package: $depends"
done
grep -q 'qvxkeywords-cli' <<<"$info" || fail "the description does not name qvxkeywords-cli"

id=invalid.qvxkeywords.qvxkeywords
contents=$(timeout 20 dpkg-deb -c "$deb")
for path in ./usr/bin/qvxkeywords ./usr/bin/qvxkeywords-cli \
  ./usr/libexec/qvxkeywords/qvxkeywords-launcher \
  ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/qvxkeywords.svg \
  ./usr/share/man/man1/qvxkeywords.1.gz ./usr/share/man/man1/qvxkeywords-cli.1.gz \
  ./usr/share/bash-completion/completions/qvxkeywords-cli \
  ./usr/share/zsh/vendor-completions/_qvxkeywords-cli \
  ./usr/share/fish/vendor_completions.d/qvxkeywords-cli.fish \
  ./usr/share/doc/qvxkeywords/copyright ./usr/share/doc/qvxkeywords/changelog.gz \
  ./usr/share/doc/qvxkeywords/README.md.gz ./usr/share/doc/qvxkeywords/docs/syntax-files.md.gz \
  ./usr/share/doc/qvxkeywords/docs/files-and-formats.md.gz; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path"
done

root="$tmp/root"
timeout 20 dpkg-deb -x "$deb" "$root"

# The package's version is the program's.
package_version=$(dpkg-deb -f "$deb" Version)
[[ $("$root/usr/bin/qvxkeywords-cli" --version) == "qvxkeywords-cli $package_version" ]] ||
  fail "qvxkeywords-cli --version does not say the package's version $package_version"

# Every program in the package is stripped of its symbols and debug data;
# the debug data is in the -dbgsym package, under the programs' build ids.
debug_contents=$(timeout 20 dpkg-deb -c "${dbgsyms[0]}")
for program in "$root"/usr/bin/*; do
  description=$(file -b "$program")
  [[ $description != ELF* ]] && continue
  [[ $description == *", stripped"* ]] || fail "$(basename "$program") is not stripped: $description"
  # built with the hardening flags of dpkg-buildflags: position-independent,
  # relocations read-only and bound at start
  dynamic=$(readelf -dW "$program")
  grep -qE 'FLAGS_1.*\bNOW\b.*\bPIE\b' <<<"$dynamic" || fail "$(basename "$program") is not a PIE bound now"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$(basename "$program") has no read-only relocations"
  build_id=$(sed -n 's/.*BuildID\[sha1\]=\([0-9a-f]*\).*/\1/p' <<<"$description")
  grep -q "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug\$" <<<"$debug_contents" ||
    fail "the -dbgsym package has no debug data for $(basename "$program")"
done

# The copyright file states the licence of LICENSE, word for word.
copyright="$root/usr/share/doc/qvxkeywords/copyright"
grep -q '^Copyright: ' "$copyright" || fail "the copyright file names no copyright"
# (the text follows the last "License: Expat" line, the stand-alone paragraph)
licence_text=$(awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
  "$copyright" | sed 's/^ //; s/^\.$//')
[[ $(tr -s ' \n' ' ' <<<"$licence_text") == $(tail -n +3 "$src/LICENSE" | tr -s ' \n' ' ') ]] ||
  fail "the copyright file's Expat text differs from LICENSE"

desktop="$root/usr/share/applications/$id.desktop"
validation=$(timeout 20 desktop-file-validate "$desktop" 2>&1) ||
  fail "desktop-file-validate: $validation"
[[ -z "$validation" ]] || fail "desktop-file-validate: $validation"
grep -qx 'Exec=/usr/libexec/qvxkeywords/qvxkeywords-launcher' "$desktop" ||
  fail "the desktop entry does not run the launcher: $(grep '^Exec=' "$desktop")"
grep -qx 'Icon=qvxkeywords' "$desktop" || fail "the desktop entry does not name the icon"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/qvxkeywords.svg" ||
  fail "the icon is no SVG drawing"

# Manual pages, AppStream data and shell completion as installed.
checks="$src/tests/packaging"
bash "$checks/manual_pages_test.sh" "$root/usr/bin/qvxkeywords-cli" \
  "$root/usr/share/man/man1/qvxkeywords.1.gz" "$root/usr/share/man/man1/qvxkeywords-cli.1.gz" \
  "$root/usr/bin/qvxkeywords" ||
  fail "the manual pages"
bash "$checks/metainfo_test.sh" "$root/usr/share/metainfo/$id.metainfo.xml" "$desktop" \
  "$package_version" || fail "the AppStream data"
bash "$checks/shell_completion_test.sh" "$root/usr/bin/qvxkeywords-cli" \
  "$root/usr/share/bash-completion/completions/qvxkeywords-cli" \
  "$root/usr/share/zsh/vendor-completions/_qvxkeywords-cli" \
  "$root/usr/share/fish/vendor_completions.d/qvxkeywords-cli.fish" || fail "the shell completion"

# The package's own autopkgtest, on the unpacked programs.
QVX_ROOT="$root" "$src/debian/tests/installed-programs" || fail "debian/tests/installed-programs"

python3 "$src/tests/e2e/desktop_entry_test.py" "$desktop" || fail "the desktop entry's start"

size=$(stat -c %s "$deb")
info_tags=$(grep -E '^[IPX]: ' "$tmp/lintian.log" | cut -d' ' -f2- | sort -u | tr '\n' ';' || true)
echo "package: $(basename "$deb") ($size bytes) and its -dbgsym package are lintian-clean" \
  "(info, pedantic and experimental tags left: ${info_tags:-none}); complete, stripped, and it works unpacked"

#!/usr/bin/env bash
# Makes the Debian package as `make package` does (a Release build of its own,
# stripped), checks it with lintian and looks inside it, unpacks it into a
# temporary root and starts the program there through its desktop entry with
# a fresh home folder (desktop_entry_test.py), then on its own, ended by SIGTERM.
#
# usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

src=$(realpath "$1")
build=$(realpath "$2")
release="$build/package-release"
tmp=$(mktemp -d -t qvx-package-XXXXXX)
program=""
cleanup() {
  if [[ -n "$program" ]] && kill -0 "$program" 2>/dev/null; then
    kill -KILL "$program" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "package: FAILED: $*" >&2
  exit 1
}

# The release build stays between runs, so only what changed is rebuilt;
# ccache, where there is one, shares the compiler's work with the test build.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
rm -f "$release"/*.deb
timeout 900 make -C "$src" package RELEASE_BUILD="$release" JOBS="${JOBS:-2}" \
  >"$tmp/make.log" 2>&1 || { tail -50 "$tmp/make.log" >&2; fail "make package failed"; }
debs=("$release"/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

# lintian: no error (warnings are allowed).
timeout 120 lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 ||
  fail "lintian reports errors: $(grep -v 'root privileges' "$tmp/lintian.log")"

# The runtime dependencies: what dpkg-shlibdeps finds (the Qt widgets
# library among them) and the SVG icon engine that draws the window icon.
info=$(timeout 20 dpkg-deb -I "$deb")
depends=$(grep -E '^ Depends:' <<<"$info") || fail "no Depends line in the package: $info"
for package in libqt6widgets6 libqt6svg6 fonts-liberation; do
  grep -qE "(^|[ ,])$package([ ,(]|\$)" <<<"${depends#*:}" ||
    fail "Depends lacks $package: $depends"
done

contents=$(timeout 20 dpkg-deb -c "$deb")
for path in ./usr/bin/qvxkeywords ./usr/bin/qvxkeywords-cli \
  ./usr/libexec/qvxkeywords/qvxkeywords-launcher \
  ./usr/share/applications/qvxkeywords.desktop \
  ./usr/share/icons/hicolor/scalable/apps/qvxkeywords.svg \
  ./usr/share/doc/qvxkeywords/copyright ./usr/share/doc/qvxkeywords/changelog.gz; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path"
done

root="$tmp/root"
timeout 20 dpkg-deb -x "$deb" "$root"

# Every program in the package is stripped of its symbols and debug data.
for program in "$root"/usr/bin/*; do
  description=$(file -b "$program")
  [[ $description != ELF* ]] && continue
  [[ $description == *", stripped"* ]] || fail "$(basename "$program") is not stripped: $description"
done
grep -q '^Copyright: ' "$root/usr/share/doc/qvxkeywords/copyright" ||
  fail "the copyright file names no copyright"

desktop="$root/usr/share/applications/qvxkeywords.desktop"
validation=$(timeout 20 desktop-file-validate "$desktop" 2>&1) ||
  fail "desktop-file-validate: $validation"
[[ -z "$validation" ]] || fail "desktop-file-validate: $validation"
grep -qx 'Exec=/usr/libexec/qvxkeywords/qvxkeywords-launcher' "$desktop" ||
  fail "the desktop entry does not run the launcher: $(grep '^Exec=' "$desktop")"
grep -qx 'Icon=qvxkeywords' "$desktop" || fail "the desktop entry does not name the icon"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/qvxkeywords.svg" ||
  fail "the icon is no SVG drawing"

# The command-line program beside it runs from the package as well.
cli_version=$(timeout 20 "$root/usr/bin/qvxkeywords-cli" --version) ||
  fail "usr/bin/qvxkeywords-cli --version failed: $cli_version"
[[ "$cli_version" == "qvxkeywords-cli "* ]] || fail "qvxkeywords-cli --version said: $cli_version"

python3 "$src/tests/e2e/desktop_entry_test.py" "$desktop" || fail "the desktop entry's start"

# The packaged program on its own, offscreen, with a base folder in the
# settings so no folder chooser waits for an answer: SIGTERM ends the run as
# closing the window does.
work="$tmp/work"
mkdir "$work" "$tmp/base"
printf '\xEF\xBB\xBF\r\nFolder = %s/\r\n' "$tmp/base" >"$work/QVXbasic.ini"
(
  cd "$work"
  unset DISPLAY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp/runtime" HOME="$tmp"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  exec "$root/usr/bin/qvxkeywords"
) >"$tmp/program.log" 2>&1 &
program=$!

# Up and running: it holds the settings file's lock (taken once signals are
# handled) and its main thread sleeps in the event loop. /proc/locks is read,
# never a lock tried, which could make the program's own attempt fail.
settings_inode=$(stat -c %i "$work/QVXbasic.ini")
running() {
  grep -Eq "FLOCK +ADVISORY +WRITE +$program +[0-9a-f]+:[0-9a-f]+:$settings_inode " /proc/locks &&
    [[ $(sed 's/.*) //' "/proc/$program/stat" | cut -d' ' -f1) == S ]]
}
for _ in $(seq 300); do
  kill -0 "$program" 2>/dev/null || break
  running && break
  sleep 0.1
done
if ! kill -0 "$program" 2>/dev/null; then
  status=0
  wait "$program" || status=$?
  fail "the packaged program ended at its start (status $status): $(cat "$tmp/program.log")"
fi
running || fail "the packaged program did not reach its event loop within 30 s"
kill -TERM "$program"
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the packaged program did not end on SIGTERM within 10 s"
status=0
wait "$program" || status=$?
program=""
[[ $status -eq 0 ]] || fail "the packaged program ended with status $status on SIGTERM"

# The settings are written back, the chosen folder kept and every entry present.
grep -q "^Folder = $tmp/base/"$'\r'"\$" "$work/QVXbasic.ini" ||
  fail "the settings file lost its folder on SIGTERM: $(cat -A "$work/QVXbasic.ini")"
for key in MainX MainY MainW MainH "Sub folder" Main Functions Commands "HTTP file"; do
  grep -q "^$key = " "$work/QVXbasic.ini" || fail "the settings file has no $key entry after SIGTERM"
done
[[ "$(ls "$work")" == "QVXbasic.ini" ]] || fail "unexpected files in the working folder: $(ls "$work")"

size=$(stat -c %s "$deb")
echo "package: $(basename "$deb") ($size bytes) is lintian-clean, stripped, complete, and starts from its desktop entry"

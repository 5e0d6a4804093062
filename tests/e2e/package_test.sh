#!/usr/bin/env bash
# Builds the Debian package from a build folder, looks inside it, unpacks it
# into a temporary root and starts the packaged program there (offscreen) to
# prove that it runs.
#
# usage: package_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "$1")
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

timeout 240 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack did not make the package"; }
debs=("$tmp"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

# The runtime dependencies come from dpkg-shlibdeps: the Qt widgets library
# must be among them.
info=$(timeout 20 dpkg-deb -I "$deb")
depends=$(grep -E '^ Depends:' <<<"$info") || fail "no Depends line in the package: $info"
grep -qE '(^|[ ,])libqt6widgets6([ ,(]|$)' <<<"${depends#*:}" ||
  fail "Depends lacks libqt6widgets6: $depends"

contents=$(timeout 20 dpkg-deb -c "$deb")
for path in ./usr/bin/qvxkeywords ./usr/bin/qvxkeywords-cli ./usr/share/applications/qvxkeywords.desktop \
  ./usr/share/icons/hicolor/scalable/apps/qvxkeywords.svg; do
  grep -qE " $path\$" <<<"$contents" || fail "the package lacks $path"
done

root="$tmp/root"
timeout 20 dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/qvxkeywords.desktop"
validation=$(timeout 20 desktop-file-validate "$desktop" 2>&1) ||
  fail "desktop-file-validate: $validation"
[[ -z "$validation" ]] || fail "desktop-file-validate: $validation"
# The entry must start the packaged program and name the packaged icon.
grep -qx 'Exec=qvxkeywords' "$desktop" || fail "the desktop entry does not run qvxkeywords"
grep -qx 'Icon=qvxkeywords' "$desktop" || fail "the desktop entry does not name the icon"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/qvxkeywords.svg" ||
  fail "the icon is no SVG drawing"
[[ -x "$root/usr/bin/qvxkeywords" ]] || fail "usr/bin/qvxkeywords is not executable"
# The command-line program beside it runs from the package as well.
cli_version=$(timeout 20 "$root/usr/bin/qvxkeywords-cli" --version) ||
  fail "usr/bin/qvxkeywords-cli --version failed: $cli_version"
[[ "$cli_version" == "qvxkeywords-cli "* ]] || fail "qvxkeywords-cli --version said: $cli_version"

# A base folder in the settings, so no folder chooser waits for an answer.
work="$tmp/work"
mkdir "$work" "$tmp/base"
printf '\xEF\xBB\xBF\r\nFolder = %s/\r\n' "$tmp/base" >"$work/QVXbasic.ini"
cp "$work/QVXbasic.ini" "$tmp/settings-before"

(
  cd "$work"
  unset DISPLAY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp/runtime" HOME="$tmp"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  exec "$root/usr/bin/qvxkeywords"
) >"$tmp/program.log" 2>&1 &
program=$!

sleep 3
if ! kill -0 "$program" 2>/dev/null; then
  status=0
  wait "$program" || status=$?
  fail "the packaged program ended after less than 3 s (status $status): $(cat "$tmp/program.log")"
fi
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

# SIGTERM ends the run as closing the window does: the settings are written
# back, the chosen folder kept and every entry present.
grep -q "^Folder = $tmp/base/"$'\r'"\$" "$work/QVXbasic.ini" ||
  fail "the settings file lost its folder on SIGTERM: $(cat -A "$work/QVXbasic.ini")"
for key in MainX MainY MainW MainH "Sub folder" Main Functions Commands "HTTP file"; do
  grep -q "^$key = " "$work/QVXbasic.ini" || fail "the settings file has no $key entry after SIGTERM"
done
[[ "$(ls "$work")" == "QVXbasic.ini" ]] || fail "unexpected files in the working folder: $(ls "$work")"

echo "package: $(basename "$deb") builds, holds the program, the command-line program, its desktop entry and icon, and runs"

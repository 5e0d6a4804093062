#!/usr/bin/env bash
# The AppStream metadata as software centres read it: valid for appstreamcli
# with every pedantic check and no network, under the desktop entry's id,
# naming both programs, with the program's version among its releases.
#
# usage: metainfo_test.sh METAINFO_FILE DESKTOP_FILE VERSION
set -uo pipefail

metainfo=$1
desktop=$2
version=$3
failures=0
fail() {
  echo "metainfo: FAILED: $*" >&2
  failures=$((failures + 1))
}

report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1)
status=$?
((status == 0)) || fail "appstreamcli validate exits with $status: $report"
grep -E '^[EW]: ' <<<"$report" && fail "appstreamcli reports errors or warnings"

# The component, its file and the desktop entry share one id.
field() { python3 -c 'import sys, xml.etree.ElementTree as t
print("\n".join((e.text or "").strip() for e in t.parse(sys.argv[1]).getroot().iterfind(sys.argv[2])))' "$metainfo" "$1"; }
id=$(field id)
desktop_id=$(basename "$desktop")
[[ $(basename "$metainfo") == "$id.metainfo.xml" ]] || fail "the file is not named after its id $id"
[[ $desktop_id == "$id.desktop" ]] || fail "the desktop entry $desktop_id does not carry the id $id"
[[ $(field "launchable[@type='desktop-id']") == "$desktop_id" ]] || fail "the launchable is not $desktop_id"
[[ -f $desktop ]] || fail "no desktop entry at $desktop"

binaries=$(field "provides/binary" | sort | tr '\n' ' ')
[[ $binaries == "qvxkeywords qvxkeywords-cli " ]] || fail "provides names [$binaries]"
description=$(python3 -c 'import sys, xml.etree.ElementTree as t
print(" ".join(t.parse(sys.argv[1]).getroot().find("description").itertext()))' "$metainfo")
grep -q 'qvxkeywords-cli' <<<"$description" || fail "the description does not name qvxkeywords-cli"
python3 -c 'import sys, xml.etree.ElementTree as t
sys.exit(t.parse(sys.argv[1]).getroot().find("releases/release[@version=\"%s\"]" % sys.argv[2]) is None)' \
  "$metainfo" "$version" || fail "no release $version among the releases"

((failures == 0)) || exit 1
echo "metainfo: $id validates and matches its desktop entry and version $version"

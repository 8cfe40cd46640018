#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs
# of it: the files are there, the desktop entry and the AppStream metadata
# validate, the project file type is recognised by extension and by content,
# and the installed programs find their System folder without being told
# (trelvo-cli lists the instruments; trelvo shows its title picture and its
# main window under Xvfb, and a second start hands over to it on the bus).
#   InstallTree.sh BUILD-DIR MIME-TYPE-OF
set -euo pipefail
build=$1
mime_type_of=$2
tests=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS="suppressions=$tests/gui/app/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.trelvo.Trelvo
for file in bin/trelvo bin/trelvo-cli \
    share/trelvo/System/Graphics/Button_Play.png share/trelvo/System/Catalogs/de/Trelvo.catalog \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png \
    share/man/man1/trelvo.1.gz share/man/man1/trelvo-cli.1.gz; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/trelvo" ] || fail "bin/trelvo is not executable"
grep -qx 'Exec=trelvo %F' "$prefix/share/applications/$id.desktop" || fail "desktop entry: Exec"
grep -q '^MimeType=.*application/x-trelvo-project;.*audio/midi;' "$prefix/share/applications/$id.desktop" \
  || fail "desktop entry: MimeType"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
for page in trelvo trelvo-cli; do
  gzip -dc "$prefix/share/man/man1/$page.1.gz" | grep -q '^\.TH' || fail "man page $page"
done

# The type by its magic (a name without extension) and by its extension.
update-mime-database "$prefix/share/mime" || fail "update-mime-database"
printf 'TRLV\0\0\x10\x10' >"$work/song"
printf 'not yet written' >"$work/empty.trelvo"
types=$(XDG_DATA_DIRS="$prefix/share:/usr/share" "$mime_type_of" "$work/song" "$work/empty.trelvo")
[ "$types" = $'application/x-trelvo-project\napplication/x-trelvo-project' ] \
  || fail "MIME types: $types"

# Found beside bin/, without --progdir or TRELVO_PROGDIR; settings go to the
# user's folder.
unset TRELVO_PROGDIR
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime TRELVO_MIDI=internal
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$prefix/bin/trelvo-cli" instruments >"$work/instruments.json" || fail "trelvo-cli instruments"
grep -q '"name"' "$work/instruments.json" || fail "trelvo-cli finds no instruments"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
trelvo=$1 work=$2
"$trelvo" >"$work/trelvo.log" 2>&1 &
pid=$!
seen() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
status=0
seen '^Morvessa Trelvo$' || { echo "FAIL: no title window (System/Graphics not found?)" >&2; status=1; }
[ $status = 0 ] && { seen '^Trelvo$' || { echo "FAIL: no main window" >&2; status=1; }; }
# It owns its name on the session bus: a second start hands over and ends.
if [ $status = 0 ] && ! timeout 20 "$trelvo" >>"$work/trelvo.log" 2>&1; then
  echo "FAIL: a second start did not hand over" >&2; status=1
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ $status = 0 ] || cat "$work/trelvo.log" >&2
exit $status
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- bash "$work/drive.sh" "$prefix/bin/trelvo" "$work" \
  || fail "the installed trelvo did not start"
echo "install tree ok"

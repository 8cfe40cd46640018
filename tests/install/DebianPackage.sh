#!/usr/bin/env bash
# Builds the Debian package from this build's install rules and checks its
# file list, its declared dependencies and that what it unpacks runs.
#   DebianPackage.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" -G DEB >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/trelvo_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no trelvo_*.deb"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
id=org.trelvo.Trelvo
for file in /usr/bin/trelvo /usr/bin/trelvo-cli /usr/share/trelvo/System/Graphics/Button_Play.png \
    /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
    /usr/share/mime/packages/$id.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/man/man1/trelvo.1.gz /usr/share/man/man1/trelvo-cli.1.gz; do
  grep -qx "$file" "$work/files" || fail "$file is not in the package"
done
# Nothing from the build tree or the tests.
if grep -E '/tests?/|_tests$|/bench' "$work/files"; then fail "test or bench files in the package"; fi

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6dbus6 libjack libfluidsynth qt6-qpa-plugins timgm6mb-soundfont; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = trelvo ] || fail "package name"

# What the package unpacks to runs: trelvo-cli finds the System folder
# beside its bin/ folder and lists the instruments there.
dpkg-deb -x "$deb" "$work/root"
XDG_CONFIG_HOME=$work/config "$work/root/usr/bin/trelvo-cli" instruments >"$work/instruments.json" \
  || fail "the packaged trelvo-cli does not run"
grep -q '"name"' "$work/instruments.json" || fail "the packaged trelvo-cli finds no instruments"
echo "package ok: $(basename "$deb")"
echo "Depends: $depends"

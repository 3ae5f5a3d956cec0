#!/usr/bin/env bash
# The Debian package as a school gets it: made from this build, unpacked into a temporary
# root, checked as the desktop and the software centre check it, and the installed trainer
# started there against an empty home folder, as a new student's first start.
#   test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(echo "$work"/out/keyvora_*_amd64.deb)
[ -f "$deb" ] || fail "no keyvora_VERSION_amd64.deb made"

# What the package holds: the installed layout, and nothing of a build or of one user.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for want in /usr/bin/keyvora /usr/bin/keyvora-make-db /usr/lib/keyvora/libkeyvora-sound.so \
            /usr/lib/keyvora/libkeyvora-pdf.so \
            /usr/share/keyvora/image/MouseMap1.jpg /usr/share/keyvora/sound/chord.wav \
            /usr/share/keyvora/sound/sound18.mid /etc/keyvora/keyvora.conf /usr/share/doc/keyvora/copyright \
            /usr/share/keyvora/image/KeyvoraUI-Regular.otf /usr/share/keyvora/image/KeyvoraUI-Bold.otf \
            /usr/share/keyvora/image/KeyvoraUI-OFL.txt \
            /usr/share/icons/hicolor/scalable/apps/keyvora.svg /usr/share/icons/hicolor/48x48/apps/keyvora.png \
            /usr/share/icons/hicolor/64x64/apps/keyvora.png /usr/share/icons/hicolor/128x128/apps/keyvora.png; do
  grep -qxF "$want" "$work/files" || fail "package lacks $want"
done
grep -qE '^/usr/share/applications/.+\.desktop$' "$work/files" || fail "no desktop entry"
grep -qE '^/usr/share/metainfo/.+\.metainfo\.xml$' "$work/files" || fail "no AppStream metainfo"
if grep -E '(^|/)(db|CMakeFiles|_CPack_Packages|tests?|bench)(/|$)|\.(o|a|cmake|ninja)$|StCkDb|/usr/share/keyvora/.*keyvora\.conf' "$work/files"; then
  fail "package holds files of a build or of a user (above)"
fi
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//' >"$work/depends"
for want in fonts-noto-cjk libpq5 libsqlcipher0 libqt6widgets6 libsdl2-mixer-2.0-0 sf3-soundfont-gm \
            libcairo2 libpangocairo-1.0-0 fonts-dejavu-core; do
  grep -q "$want" "$work/depends" || fail "Depends lacks $want: $(tr '\n' ',' <"$work/depends")"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qxF /etc/keyvora/keyvora.conf || fail "/etc/keyvora/keyvora.conf is no conffile"

root=$work/root
dpkg-deb -x "$deb" "$root"
if grep -rlF "$source" "$root"; then fail "installed files name the build's folders (above)"; fi
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/*.desktop
grep -q '^Categories=Education;Qt;$' "$root"/usr/share/applications/*.desktop || fail "categories"

# A new student's first start, on a private X display with nothing else on it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(cat "$work/display")
home=$work/home
mkdir -m 700 "$home"
env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 DISPLAY="$display" SDL_AUDIODRIVER=dummy \
  "$root/usr/bin/keyvora" >"$work/trainer.log" 2>&1 &
trainer=$!
pids+=($trainer)
if ! DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --name '^Keyvora$' >/dev/null; then
  cat "$work/trainer.log"
  fail "the installed trainer showed no main window"
fi
kill -0 "$trainer" || fail "the trainer ended"
# Printing's module and libraries are loaded with the first document, not at start.
if grep -E 'libkeyvora-pdf|libcairo|libpango' "/proc/$trainer/maps"; then
  fail "the trainer loaded the PDF module's libraries at start (above)"
fi

mode() { stat -c %a "$1"; }
conf=$home/.config/keyvora/keyvora.conf
db=$home/.local/share/keyvora/db/StCkDb.vqd
[ "$(mode "$home/.config/keyvora")" = 700 ] || fail "setting folder is $(mode "$home/.config/keyvora")"
[ "$(mode "$conf")" = 600 ] || fail "setting file is $(mode "$conf")"
[ "$(mode "$home/.local/share/keyvora")" = 700 ] || fail "data folder is $(mode "$home/.local/share/keyvora")"
[ "$(mode "$home/.local/share/keyvora/db")" = 700 ] || fail "database folder is $(mode "$home/.local/share/keyvora/db")"
[ "$(mode "$db")" = 600 ] || fail "database is $(mode "$db")"
key=$(sed -n 's/^db_password=//p' "$conf")
[ ${#key} -ge 40 ] || fail "the user's key is not a long random one"
grep -qr "$key" "$root" && fail "the user's key comes with the package"
[ "$(head -c 15 "$db")" != "SQLite format 3" ] || fail "the database is not encrypted"
rows=$(printf "PRAGMA key='%s';\nSELECT count(*) FROM 用户;\n" "$key" | sqlcipher "$db" | tail -1)
[ "$rows" = 0 ] || fail "the new database does not open with the user's key: $rows"
echo "package $(basename "$deb"): installed trainer started with an empty home and made its files"

#!/usr/bin/env bash
# Checks the Windows installer of a cross build under wine, in a prefix of
# its own made afresh, on the X server of DISPLAY:
#   test-installer.sh BUILD_DIR INSTALLER ZIP_FOLDER PICTURE
# ZIP_FOLDER is the unzipped release, PICTURE the client area of its viewer
# with examples/sines.dat open (test-package.sh makes both and runs this).
#
# Three times over, a silent install (plain; with /ASSOCIATE and once more
# on top of itself; with /ASSOCIATE over another program's association) and
# a silent uninstall.  The installed files are the zip's; the Start menu
# shortcut starts the viewer; the installed apps list the version and the
# uninstaller; the version resources, icons and manifest read back as
# Windows reads them; the installed viewer started with a file, and a .dat
# opened through the shell, show the zip's picture with the program's icon
# in the caption.  The uninstall leaves the prefix's registry and files as
# they were before the install, but for a file the user put in the install
# folder, which stays, and another program's association, which comes back.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd) installer=$2 zipped=$3 picture=$4
work=$build/installer-test
fail() { echo "test-installer: FAIL: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/wineprefix
BIN=$build/bin WORK=$work
source viewer/win32/tests/e2e-lib.sh
FILEINFO=$build/bin/fileinfo.exe
version=$(basename "$installer" .exe)
version=${version#Velkor-}
version=${version%-win64}

# --- helpers ------------------------------------------------------------------

wine_quiet() { wine_plain "$@"; }
# fileinfo WHAT FILE: the resource reader, which prints on every run that
# finds what it was asked for, through e2e-lib.sh's run_heard (run once more
# if wine ended it unheard).  reg, the installers and the uninstaller print
# nothing when they succeed, so they are not run again.
fileinfo() { run_heard wine_plain "$FILEINFO" "$@"; }
# wine_ended: waits until every program of the prefix and its server have
# ended, so that the registry is on disk.
wine_ended() { timeout "$WAIT_LIMIT" wineserver -w || fail "wine did not end within $WAIT_LIMIT s"; }
# A session of wine's as a user's would start: the server and the desktop
# come up (wine then also carries out the renames and deletions left for the
# next start, as Windows does at a restart), a program runs, all ends.
session() { wine_quiet "$BIN/wininfo.exe" >/dev/null || true; wine_ended; }

# snapshot NAME: the prefix's registry, one line per value under its key,
# and its files, for comparing.  Left out: the keys under which wine's
# display driver records its devices anew at every start of the desktop
# (Enum, Control\Class, Hardware), and the temporary folders.
snapshot() {
  session
  local hive
  for hive in system user userdef; do
    awk -v hive="$hive" '
      /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); skip = key ~ /^\[(System\\\\CurrentControlSet\\\\(Enum|Control\\\\Class)|Hardware)\\\\/
              if (!skip) print hive " " key; next }
      /^#/ || /^$/ || skip { next }
      { print hive " " key " " $0 }' "$WINEPREFIX/$hive.reg"
  done >"$work/$1.reg"
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -print | sort) >"$work/$1.files"
}
# same_as BEFORE AFTER WHAT: the two snapshots are equal.
same_as() {
  diff -u "$work/$1.reg" "$work/$2.reg" >"$work/$2.reg.diff" ||
    { head -40 "$work/$2.reg.diff"; fail "$3: the registry is not as it was"; }
  diff -u "$work/$1.files" "$work/$2.files" >"$work/$2.files.diff" ||
    { head -40 "$work/$2.files.diff"; fail "$3: the files are not as they were"; }
}

# reg_value KEY [NAME]: a registry value's data (the default value without
# NAME); status 1 when it is not there.
reg_value() {
  local out
  if [ $# = 1 ]; then out=$(wine_quiet reg query "$1" /ve) || return 1
  else out=$(wine_quiet reg query "$1" /v "$2") || return 1; fi
  awk -F'    ' 'NF >= 4 && $3 ~ /^REG_/ {print $4; found = 1} END {exit !found}' <<<"$out"
}
# expect_fields OUTPUT WANT...: each "name=value" of WANT is a line of OUTPUT.
expect_fields() {
  local out=$1 line
  shift
  for line in "$@"; do
    grep -qxF "$line" <<<"$out" || { echo "$out"; fail "no '$line'"; }
  done
}

# viewer_shows WHAT: the viewer's window is up, showing the zip's picture
# of examples/sines.dat, with the program's icon in its caption; then it is
# closed with Alt+F4.
viewer_shows() {
  local w cx cy cw ch
  w=$(win_wait '^Dat$') || fail "$1: no viewer window"
  ready "$w" || fail "$1: the viewer never got the focus"
  read -r cx cy cw ch < <(client_settled)
  # Painting can lag behind the window's showing, the more so under load.
  # shellcheck disable=SC2317  # called through settled_shot
  the_zips() { same_picture "$1" "$picture"; }
  settled_shot "$work/shown.png" "$cw" "$ch" "$cx" "$cy" the_zips || true
  same_picture "$work/shown.png" "$picture" ||
    fail "$1: the picture differs from the zip's in $(differing_pixels "$work/shown.png" "$picture") pixels (saved as $work/shown.png)"
  # The caption, above the menu bar, holds the 16-pixel icon.
  local l t
  read -r l t < <(wininfo | awk '/^window .* class="Dat"/{for(i=1;i<=NF;i++)if($i=="rect")print $(i+1), $(i+2); exit}')
  settled_shot "$work/caption.png" 120 $((cy - t)) "$l" "$t" || fail "$1: the caption did not settle"
  local found
  found=$(/usr/bin/compare -metric AE -subimage-search "$work/caption.png" "$work/icon-inside.png" null: 2>&1 || true)
  [ "${found%% *}" = 0 ] || fail "$1: the program's icon is not in the caption ($found)"
  xq key alt+F4
  win_gone '^Dat$' || fail "$1: the viewer did not close"
  echo "$1: the zip's picture of sines.dat, the program's icon in the caption"
}

# --- the checks -----------------------------------------------------------------

echo "== a fresh wine prefix"
bash cmake/wine-run.sh "$WINEPREFIX" --init
# The inside of the 16-pixel icon, which covers the caption wholly.
python3 scripts/make-icon.py "$work/icon.ico" --png "$work/icon"
"$CONVERT" "$work/icon/icon-16.png" -crop 10x10+3+3 +repage -alpha off "$work/icon-inside.png"
snapshot before

profile="C:\\users\\$(id -un)"
programs=$profile'\AppData\Local\Programs'
instdir_w=$programs'\Velkor'
instdir=$(winepath -u "$instdir_w" 2>/dev/null)
programs_u=$(winepath -u "$programs" 2>/dev/null)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkor'
shortcut=$(winepath -u "$profile"'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Velkor viewer.lnk' 2>/dev/null)
[ ! -e "$programs_u" ] || fail "the fresh prefix already has $programs"

# check_installed: the files, the shortcut, the installed apps entry and
# what Windows reads from the programs.
check_installed() {
  (cd "$zipped" && find . -type f | sort) >"$work/want.files"
  echo ./Uninstall.exe >>"$work/want.files"
  sort -o "$work/want.files" "$work/want.files"
  (cd "$instdir" && find . -type f | sort) >"$work/got.files"
  diff -u "$work/want.files" "$work/got.files" || fail "the installed files are not the zip's"
  local f
  while read -r f; do
    [ "$f" = ./Uninstall.exe ] || cmp -s "$zipped/$f" "$instdir/$f" || fail "installed $f differs from the zip's"
  done <"$work/got.files"

  [ -f "$shortcut" ] || fail "no Start menu shortcut"
  expect_fields "$(fileinfo link "$(winepath -w "$shortcut" 2>/dev/null)")" \
    "Target=$instdir_w\\bin\\viewer.exe" "Arguments=" "WorkingDirectory=$instdir_w\\examples" \
    "Icon=$instdir_w\\bin\\viewer.exe" "IconIndex=0"

  local name want
  while read -r name want; do
    [ "$(reg_value "$uninstall_key" "$name")" = "$want" ] ||
      fail "installed apps entry: $name is '$(reg_value "$uninstall_key" "$name" || true)', want '$want'"
  done <<EOF
DisplayName Velkor
DisplayVersion $version
Publisher Velkor developers
InstallLocation $instdir_w
DisplayIcon $instdir_w\\bin\\viewer.exe,0
UninstallString "$instdir_w\\Uninstall.exe"
QuietUninstallString "$instdir_w\\Uninstall.exe" /S
NoModify 0x1
NoRepair 0x1
EOF
  # Wine's own list of installed programs, as its control panel shows it.
  wine_quiet uninstaller --list | grep -qx '.*|||Velkor' || fail "wine's uninstaller does not list Velkor"

  local copyright
  copyright="LegalCopyright=Copyright (C) $(date -u +%Y) Velkor developers"
  IFS=. read -r major minor patch <<<"$version"
  for f in bin/viewer.exe bin/Velkor.dll; do
    local out
    out=$(fileinfo version "$instdir_w\\${f//\//\\}") || fail "$f has no version resource"
    expect_fields "$out" "FixedFileVersion=$major.$minor.$patch.0" "FixedProductVersion=$major.$minor.$patch.0" \
      "FileVersion=$version" "ProductVersion=$version" "ProductName=Velkor" "CompanyName=Velkor developers" \
      "$copyright" "OriginalFilename=${f#bin/}" "Translation=040904b0"
    grep -q '^FileDescription=Velkor .' <<<"$out" || fail "$f has no description"
  done
  expect_fields "$(fileinfo version "$instdir_w\\bin\\viewer.exe")" "FileType=application"
  expect_fields "$(fileinfo version "$instdir_w\\bin\\Velkor.dll")" "FileType=dll"
  expect_fields "$(fileinfo icons "$instdir_w\\bin\\viewer.exe")" "IconGroupId=1" \
    "Icon=16x16 32 bits" "Icon=32x32 32 bits" "Icon=48x48 32 bits" "Icon=256x256 32 bits"
  [ "$(fileinfo icons "$instdir_w\\bin\\viewer.exe" | grep -c '^Icon=')" = 4 ] ||
    fail "viewer.exe's icon has other sizes than 16, 32, 48 and 256"
  local manifest
  manifest=$(fileinfo manifest "$instdir_w\\bin\\viewer.exe") || fail "viewer.exe has no manifest"
  local part
  for part in 'level="asInvoker"' 'uiAccess="false"' '>PerMonitorV2, PerMonitor<' '>true/pm<' \
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}'; do
    grep -qF "$part" <<<"$manifest" || fail "viewer.exe's manifest lacks $part"
  done
}

# uninstall WHAT: the silent uninstall the installed apps entry names, and
# wine's next start, when the uninstaller's copy of itself in the temporary
# folder goes.
uninstall() {
  local quiet
  quiet=$(reg_value "$uninstall_key" QuietUninstallString) || fail "no QuietUninstallString"
  [ "$quiet" = "\"$instdir_w\\Uninstall.exe\" /S" ] || fail "QuietUninstallString is $quiet"
  wine_quiet "$instdir/Uninstall.exe" /S || fail "$1: the uninstaller failed"
  wine_ended
  snapshot "$2"
}

# The installer itself carries the version and the program's icon.
installer_w=$(winepath -w "$installer" 2>/dev/null)
expect_fields "$(fileinfo version "$installer_w")" "ProductName=Velkor" \
  "ProductVersion=$version" "FileDescription=Velkor $version installer" "CompanyName=Velkor developers"
expect_fields "$(fileinfo icons "$installer_w")" \
  "Icon=16x16 32 bits" "Icon=32x32 32 bits" "Icon=48x48 32 bits" "Icon=256x256 32 bits"

echo "== install, plain"
wine_quiet "$installer" /S || fail "the silent install failed"
check_installed
reg_value 'HKCU\Software\Classes\.dat' >/dev/null && fail "a plain install associated .dat files"
reg_value 'HKCU\Software\Classes\Velkor.DataFile' >/dev/null && fail "a plain install registered Velkor.DataFile"
echo "installed in $instdir_w: the zip's files, the shortcut, the installed apps entry, versions, icons, manifest"

# The installed viewer started with a file, as the shortcut starts it.
(cd "$instdir/examples" && exec timeout -k 5 "$APP_LIMIT" wine "$instdir/bin/viewer.exe" "$instdir_w\\examples\\sines.dat" \
  >"$work/viewer.out" 2>&1) &
APP_PID=$!
viewer_shows "installed viewer.exe with examples\\sines.dat"
app_wait_for || fail "the installed viewer did not end"
[ "$APP_RC" = 0 ] || fail "the installed viewer ended with status $APP_RC"

# A file of the user's in the install folder stays, and with it its folder.
echo 1 >"$instdir/examples/mine.dat"
uninstall "plain uninstall" after-plain
[ "$(cd "$instdir" && find . | sort | tr '\n' ' ')" = ". ./examples ./examples/mine.dat " ] ||
  fail "the uninstall left $(cd "$instdir" && find . -type f | tr '\n' ' ')besides the user's file, or took it"
[ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
rm -r "$programs_u"
snapshot after-plain
same_as before after-plain "install and uninstall"
echo "uninstalled: nothing left but the user's own file; the registry and the files as they were"

echo "== install with the .dat association, and again on top of it"
wine_quiet "$installer" /S /ASSOCIATE || fail "the silent install with /ASSOCIATE failed"
[ "$(reg_value 'HKCU\Software\Classes\.dat')" = Velkor.DataFile ] || fail ".dat is not associated"
[ "$(reg_value 'HKCU\Software\Classes\Velkor.DataFile\shell\open\command')" = "\"$instdir_w\\bin\\viewer.exe\" \"%1\"" ] ||
  fail "the open command is $(reg_value 'HKCU\Software\Classes\Velkor.DataFile\shell\open\command' || true)"
# Once more, as an update would: the earlier install goes first, and the
# association, still the viewer's, stays chosen.
wine_quiet "$installer" /S || fail "the second silent install failed"
check_installed
[ "$(reg_value 'HKCU\Software\Classes\.dat')" = Velkor.DataFile ] || fail "the second install dropped the association"

# Opening a .dat through the shell.  Windows looks file types up in the
# user's classes (HKCU\Software\Classes) before the machine's; wine's
# HKEY_CLASSES_ROOT holds only the machine's, so the user's two keys are
# copied there for this step and removed after it.
for key in .dat Velkor.DataFile; do
  wine_quiet reg export "HKCU\\Software\\Classes\\$key" "$(winepath -w "$work/user-$key.reg" 2>/dev/null)" /y >/dev/null
  iconv -f UTF-16 -t UTF-8 "$work/user-$key.reg" | tr -d '\r' |
    sed 's/^\[HKEY_CURRENT_USER\\Software\\Classes\\/[HKEY_LOCAL_MACHINE\\Software\\Classes\\/' >"$work/machine-$key.reg"
  wine_quiet reg import "$(winepath -w "$work/machine-$key.reg" 2>/dev/null)" >/dev/null || fail "copying $key"
done
wine_quiet start "$instdir_w\\examples\\sines.dat" || fail "wine start could not open sines.dat"
viewer_shows "examples\\sines.dat opened through the shell"
for key in .dat Velkor.DataFile; do wine_quiet reg delete "HKLM\\Software\\Classes\\$key" /f >/dev/null; done

uninstall "uninstall after the association" after-associated
[ ! -e "$instdir" ] || fail "the uninstall left $instdir"
[ ! -e "$programs_u" ] || fail "the uninstall left $programs, which the install made"
same_as before after-associated "install with the association, use and uninstall"
echo "uninstalled: install folder, shortcut, association and entry gone; the registry and the files as they were"

echo "== install with the association over another program's, and uninstall"
other='HKCU\Software\Classes\.dat'
wine_quiet reg add "$other" /ve /d Other.DataFile /f >/dev/null
snapshot before-other
wine_quiet "$installer" /S /ASSOCIATE || fail "the silent install over another association failed"
[ "$(reg_value "$other")" = Velkor.DataFile ] || fail "the install did not take .dat over"
uninstall "uninstall after taking the association over" after-other
[ "$(reg_value "$other")" = Other.DataFile ] || fail "the uninstall did not give .dat back to the other program"
same_as before-other after-other "install over another association and uninstall"
echo "uninstalled: .dat opens with the other program again; the registry and the files as they were"

#!/usr/bin/env bash
# check_packages.sh: the packages scripts/package made in dist/ are whole and run where they
# are unpacked, without installing anything:
# - the zip holds kestrel.exe, kestrel-cli.exe and README.txt in one folder; both programs
#   import only Windows' own DLLs, and kestrel-cli.exe --version runs under wine;
# - the .deb unpacked with dpkg-deb -x holds both programs, the .desktop file, the icon and
#   the manual page, depends on the libraries the binaries need, and its kestrel-cli --version
#   runs from the unpacked folder.
source "$(dirname "$0")/../../scripts/common.sh"

version="$(sed -n 's/^project(Kestrel VERSION \([0-9.]*\).*/\1/p' "$KESTREL_ROOT/CMakeLists.txt")"
zip="$KESTREL_ROOT/dist/kestrel-$version-windows-x64.zip"
deb="$KESTREL_ROOT/dist/kestrel_${version}_$(dpkg --print-architecture).deb"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The version line names the version (kestrel-cli's first line: "kestrel-cli 2.4 ...").
check_version() {
  local what="$1" output="$2"
  if [[ "$output" == *"$version"* ]]; then
    echo "ok: $what --version: ${output%%$'\n'*}"
  else
    fail "$what --version gave: $output"
  fi
}

echo "== $zip"
if unzip -q "$zip" -d "$work/zip"; then
  folder="$work/zip/kestrel-$version-windows-x64"
  listing="$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')"
  expected="./kestrel-$version-windows-x64/README.txt ./kestrel-$version-windows-x64/kestrel-cli.exe ./kestrel-$version-windows-x64/kestrel.exe "
  [ "$listing" = "$expected" ] || fail "zip holds: $listing"
  bash "$KESTREL_ROOT/tests/windows/imports_are_windows.sh" x86_64-w64-mingw32-objdump \
    "$folder/kestrel.exe" "$folder/kestrel-cli.exe" || fail "imports of the zip's programs"
  kestrel_wine_prefix "$KESTREL_ROOT/build-windows/wine"
  check_version kestrel-cli.exe "$(wine "$folder/kestrel-cli.exe" --version 2>&1 </dev/null | tr -d '\r')"
  wineserver --kill 2>/dev/null || true
else
  fail "cannot unpack $zip"
fi

echo "== $deb"
if dpkg-deb -x "$deb" "$work/deb"; then
  for file in usr/bin/kestrel usr/bin/kestrel-cli usr/share/applications/kestrel.desktop \
    usr/share/icons/hicolor/scalable/apps/kestrel.svg usr/share/man/man1/kestrel-cli.1; do
    [ -f "$work/deb/$file" ] || fail "the .deb has no /$file"
  done
  depends="$(dpkg-deb -f "$deb" Depends)"
  [[ "$depends" == *libqt6widgets6* && "$depends" == *libc6* ]] ||
    fail "dependencies not computed from the binaries: $depends"
  echo "ok: Depends: $depends"
  check_version kestrel-cli "$("$work/deb/usr/bin/kestrel-cli" --version 2>&1 </dev/null)"
else
  fail "cannot unpack $deb"
fi
exit $status

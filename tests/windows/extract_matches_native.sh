#!/usr/bin/env bash
# extract_matches_native.sh WORK NATIVE_CLI WINDOWS_CLI WRITE_FULLFLASH -- EMULATOR...
# For one model of each picture kind: writes a fullflash with the fixture builder, extracts it
# with the native kestrel-cli and with kestrel-cli.exe under the emulator, and fails unless
# both exit with 0 and write the same files, byte for byte. The Windows run gets its paths as
# Windows paths (drive Z:, backslashes), and every path has Cyrillic letters and a blank.
set -euo pipefail

work="$1" nativeCli="$2" windowsCli="$3" writeFullflash="$4"
shift 4
[ "${1:-}" = "--" ] && shift
emulator=("$@")

if [ ! -x "$nativeCli" ]; then
  echo "native kestrel-cli missing: $nativeCli" >&2
  exit 1
fi

# Wine's drive Z: is the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work"
status=0
for model in C75 E71; do
  dir="$work/Прошивки $model"
  mkdir -p "$dir/Картинки Linux" "$dir/Картинки Windows"
  # The writer takes its path through the narrow command line: an ASCII name, moved after.
  "${emulator[@]}" "$writeFullflash" "$model" "$(windows_path "$work/$model.bin")"
  mv "$work/$model.bin" "$dir/Прошивка $model.bin"

  "$nativeCli" extract "$dir/Прошивка $model.bin" "$dir/Картинки Linux" >"$dir/linux.log" 2>&1 ||
    { echo "$model: native extract failed:"; cat "$dir/linux.log"; status=1; continue; }
  (cd "$dir" && "${emulator[@]}" "$windowsCli" extract \
    "$(windows_path "$dir/Прошивка $model.bin")" "$(windows_path "$dir/Картинки Windows")") \
    >"$dir/windows.log" 2>&1 ||
    { echo "$model: extract under the emulator failed:"; cat "$dir/windows.log"; status=1; continue; }

  count=$(find "$dir/Картинки Linux" -type f | wc -l)
  if [ "$count" -eq 0 ]; then
    echo "$model: the native extract wrote no file"
    status=1
  elif diff -r "$dir/Картинки Linux" "$dir/Картинки Windows"; then
    echo "$model: $count files equal"
  else
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# imports_are_windows.sh OBJDUMP EXE...
# Fails unless every DLL each executable imports (its import table, read with objdump -p) is
# one of Windows' own, so the .exe runs alone, with no DLL beside it.
set -euo pipefail
objdump="$1"
shift

# DLLs that every Windows 10 and 11 has; api-ms-win-* are the system's API sets.
windows_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | comdlg32.dll | comctl32.dll | shell32.dll | \
      shlwapi.dll | ole32.dll | oleaut32.dll | advapi32.dll | msvcrt.dll | ucrtbase.dll | \
      uxtheme.dll | version.dll | ntdll.dll | imm32.dll | ws2_32.dll | bcrypt.dll | \
      api-ms-win-*.dll)
      return 0 ;;
  esac
  return 1
}

status=0
for exe in "$@"; do
  mapfile -t dlls < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [ ${#dlls[@]} -eq 0 ]; then
    echo "$exe: no import table read"
    status=1
    continue
  fi
  for dll in "${dlls[@]}"; do
    if ! windows_dll "$dll"; then
      echo "$exe imports $dll, which is not part of Windows"
      status=1
    fi
  done
  echo "$(basename "$exe"): ${dlls[*]}"
done
exit $status

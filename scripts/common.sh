# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

KESTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Parallel jobs for building and testing; KESTREL_JOBS=4 scripts/test to use fewer.
KESTREL_JOBS="${KESTREL_JOBS:-$(nproc)}"

# How every suite is run through CTest (kestrel_ctest below).
KESTREL_CTEST_ARGS=(--output-on-failure --parallel "$KESTREL_JOBS")

# Everything the build and the tests need on Debian 12: the compiler, CMake and Ninja, Qt 6
# Widgets (its CMake files bring OpenGL, Vulkan headers and moc through its own dependencies),
# GoogleTest and GoogleMock, and the header-only image codec stb. The UI tests run on Qt's
# offscreen platform, and once more under Xvfb when it is there.
# libqt6svg6: Qt's SVG plugins, which draw the window's icon; qt6-translations-l10n: Qt's own
# texts (file dialogs, buttons) in Russian; xvfb and xauth: the UI suite runs once more on an X
# server of its own (xvfb-run), with the fonts a desktop has; zlib1g-dev: the PNG reader's
# inflate.
KESTREL_BASE_PACKAGES=(cmake ninja-build g++ qt6-base-dev libqt6svg6 qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libstb-dev zlib1g-dev xvfb xauth)

# The Windows cross build and its tests under wine: MinGW-w64, wine, a virtual X server for the
# window's tests and wine's own fonts (Tahoma for the dialogs, Marlett for the title bar's
# boxes); zip for the Windows package; libz-mingw-w64-dev: zlib for the PNG reader, linked
# statically.
KESTREL_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 xvfb
  fonts-wine zip unzip)

# Installs the Debian packages given that are not installed yet. When none is missing, apt is
# not run at all, so a second run is quick.
kestrel_install() {
  if ! command -v dpkg-query >/dev/null; then
    echo "No dpkg here: install by hand: $*" >&2
    return 0
  fi
  local missing=()
  local pkg status
  for pkg in "$@"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    [[ "$status" == *"install ok installed"* ]] || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Run as root or install sudo, or install by hand: apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# kestrel_build DIR [cmake options...]
kestrel_build() {
  local dir="$1"
  shift
  cmake -S "$KESTREL_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$KESTREL_JOBS"
}

# Sanitizer options for the sanitized suite and the fuzz targets: every report ends the run. No
# single allocation may reach a gigabyte: nothing Kestrel reads needs one, and a file that
# makes the code ask for one is handled unsafely.
KESTREL_ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1:max_allocation_size_mb=1024"
KESTREL_UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# kestrel_wine_prefix DIR: exports the environment of a wine prefix of our own in DIR (nothing
# touches ~/.wine; no Mono or Gecko install prompts) and makes it on first use. The C.UTF-8
# locale gives wine a Western code page (1252) for narrow strings: a Cyrillic path that went
# through one would be garbled, and the tests would see it. The prefix gets two settings that
# matter without a window manager: wine draws the window frames itself (Managed=N; else
# windows have no frame and every hidden modal window costs seconds), and the fonts of wine's
# package are copied where wine looks for them (Tahoma renders Cyrillic, Marlett draws the
# title bar's boxes).
kestrel_wine_prefix() {
  KESTREL_WINE_ENV=(WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    LC_ALL=C.UTF-8)
  export "${KESTREL_WINE_ENV[@]}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Initialising the wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1 </dev/null
    wineserver --wait
  fi
  if [ ! -f "$WINEPREFIX/.kestrel-settings" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
      >/dev/null 2>&1 </dev/null
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
      /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    wineserver --wait
    touch "$WINEPREFIX/.kestrel-settings"
  fi
}

# kestrel_start_display: starts a virtual X server on a free display number (Xvfb picks it and
# writes it to a file), exports DISPLAY and stops the server when the calling script exits,
# together with the wine server when one was started meanwhile.
kestrel_start_display() {
  local numberFile
  numberFile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
  KESTREL_XVFB_PID=$!
  local waited=0
  until [ -s "$numberFile" ]; do
    if ! kill -0 "$KESTREL_XVFB_PID" 2>/dev/null || [ "$waited" -ge 100 ]; then
      echo "Xvfb did not start" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=":$(head -n1 "$numberFile")"
  rm -f "$numberFile"
  trap 'command -v wineserver >/dev/null && [ -n "${WINEPREFIX:-}" ] && wineserver --kill 2>/dev/null; kill "$KESTREL_XVFB_PID" 2>/dev/null || true' EXIT
}

# kestrel_ctest DIR [ctest options...]: runs the suites of a build tree through CTest. The
# window tests (label "window") answer real dialogs from timers inside their modal loops; on a
# machine loaded by other work such a test can miss its moment, so when window tests alone
# failed, they run once more and fail the run if they fail again. Any other failed test fails
# the run at once: an intermittent fault of the library is a fault. The tests' temporary
# folders are on a memory file system where there is one, since most of the suite's time is
# spent flushing replaced files to disk; not when that one refuses the device nodes of the
# full-disk tests while the usual temporary folder takes them.
kestrel_ctest() {
  local dir="$1"
  shift
  local tmp="${TMPDIR:-/tmp}" status=0
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    tmp="$(mktemp -d /dev/shm/kestrel-tests.XXXXXX)"
    if ! kestrel_takes_devices "$tmp" && kestrel_takes_devices "${TMPDIR:-/tmp}"; then
      rm -rf "$tmp"
      tmp="${TMPDIR:-/tmp}"
    fi
  fi
  TMPDIR="$tmp" ctest --test-dir "$dir" "${KESTREL_CTEST_ARGS[@]}" "$@" || status=$?
  if [ "$status" -ne 0 ] && kestrel_only_window_tests_failed "$dir" "$@"; then
    echo "Only window tests failed: they run once more."
    status=0
    TMPDIR="$tmp" ctest --test-dir "$dir" "${KESTREL_CTEST_ARGS[@]}" "$@" --rerun-failed ||
      status=$?
  fi
  [[ "$tmp" == /dev/shm/kestrel-tests.* ]] && rm -rf "$tmp"
  return "$status"
}

# kestrel_takes_devices FOLDER: whether a device node made in FOLDER can be written to (as the
# full-disk tests make one).
kestrel_takes_devices() {
  local probe="$1/kestrel-device-probe.$$"
  local ok=1
  mknod "$probe" c 1 3 2>/dev/null && : 2>/dev/null >"$probe" && ok=0
  rm -f "$probe"
  return "$ok"
}

# kestrel_only_window_tests_failed DIR [ctest options...]: whether the tests that failed in the
# last CTest run of DIR all carry the label "window" (CTest's --rerun-failed ignores labels).
kestrel_only_window_tests_failed() {
  local dir="$1"
  shift
  local log="$dir/Testing/Temporary/LastTestsFailed.log"
  [ -s "$log" ] || return 1
  local failed window
  failed="$(cut -d: -f1 "$log" | sort -u)"
  window="$(ctest --test-dir "$dir" -N -L window "$@" |
    sed -n 's/^ *Test *#\([0-9]*\):.*/\1/p' | sort -u)"
  [ -z "$(comm -23 <(echo "$failed") <(echo "$window"))" ]
}

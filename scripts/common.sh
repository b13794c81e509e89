# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

KESTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Parallel jobs for building and testing; KESTREL_JOBS=4 scripts/test to use fewer.
KESTREL_JOBS="${KESTREL_JOBS:-$(nproc)}"

# Everything the build and the tests need on Debian 12: the compiler, CMake and Ninja, Qt 6
# Widgets (its CMake files bring OpenGL, Vulkan headers and moc through its own dependencies),
# GoogleTest and GoogleMock, and the header-only image codec stb. The UI tests run on Qt's
# offscreen platform, and once more under Xvfb when it is there.
# libqt6svg6: Qt's SVG plugins, which draw the window's icon; qt6-translations-l10n: Qt's own
# texts (file dialogs, buttons) in Russian; xvfb and xauth: the UI suite runs once more on an X
# server of its own (xvfb-run), with the fonts a desktop has.
KESTREL_BASE_PACKAGES=(cmake ninja-build g++ qt6-base-dev libqt6svg6 qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libstb-dev xvfb xauth)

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

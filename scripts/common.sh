# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

KESTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Installs the Debian packages given that are not installed yet; no apt at all when none is
# missing, so a second run is quick.
kestrel_install() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

KESTREL_BASE_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev googletest)

# kestrel_build DIR [cmake options...]
kestrel_build() {
  local dir="$1"
  shift
  cmake -S "$KESTREL_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel
}

# Sanitizer options for the sanitized suite and the fuzz targets: every report ends the run.
KESTREL_ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1"
KESTREL_UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

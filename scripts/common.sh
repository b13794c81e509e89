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

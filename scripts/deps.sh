# Installs the Debian packages Ondrix builds and tests with, only those missing.
ONDRIX_PACKAGES=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev ccache
  qt6-base-dev libqt6svg6 libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dev locales strace)

ondrix_install_deps() {
  local missing=()
  for p in "${ONDRIX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "== installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

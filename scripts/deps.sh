# Installs the Debian packages Ondrix builds and tests with, only those missing.
# shellcheck shell=bash disable=SC2034  # sourced; the lists are used by its callers
ONDRIX_PACKAGES=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev ccache
  qt6-base-dev libqt6svg6 libgtest-dev libgmock-dev libbenchmark-dev libasio-dev
  libcpp-httplib-dev nlohmann-json3-dev libssl-dev
  xvfb xauth libgl1-mesa-dev locales strace)
# What building the Debian package needs on top: CPack's dependency lookup runs
# dpkg-shlibdeps (dpkg-dev) and file; the desktop entry is checked before.
ONDRIX_PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils)

# ondrix_install_deps [PACKAGE...]: the build's packages, or those named.
ondrix_install_deps() {
  local wanted=("$@")
  ((${#wanted[@]} > 0)) || wanted=("${ONDRIX_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "== installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Debian packages the build and the tests need; installed only when missing.
# shellcheck shell=bash
IMPVND_PACKAGES=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev qt6-base-dev fonts-thai-tlwg xvfb x11-utils
                 python3)
# The Windows leg: the cross compiler (posix threads), Wine, and the Thai
# locale Wine takes its code page from. gtest is built from libgtest-dev's
# sources. The window program's tests need an X display (Xvfb), a window
# manager (openbox) and a Thai face for Tahoma to link to; the screenshots
# also a screen grabber (scripts/windows-screens.sh installs it).
IMPVND_WINDOWS_PACKAGES=(cmake ninja-build ccache libgtest-dev g++-mingw-w64-x86-64-posix wine wine64 locales
                         xvfb x11-utils fonts-thai-tlwg openbox)

# ensure_packages [PACKAGE...]: the given packages, or the project's list.
ensure_packages() {
  local wanted=("$@")
  ((${#wanted[@]})) || wanted=("${IMPVND_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# ensure_thai_locale: th_TH.UTF-8 generated when the system lacks it.
ensure_thai_locale() {
  locale -a 2>/dev/null | grep -qi '^th_TH\.utf-\?8$' && return 0
  echo "generating the locale th_TH.UTF-8"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i th_TH -f UTF-8 th_TH.UTF-8
}

# Debian packages the build and the tests need; installed only when missing.
# shellcheck shell=bash
IMPVND_PACKAGES=(cmake ninja-build g++ ccache libgtest-dev libgmock-dev qt6-base-dev fonts-thai-tlwg)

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

# Debian packages for the scripts that source this: installs only those
# missing, says which, runs apt as root or through sudo, and waits for the
# package manager's lock while another apt or dpkg holds it.
#   orvane_install_packages PACKAGE...
# A package NAME:ARCH (wine32:i386) adds ARCH to dpkg's architectures first.
# ORVANE_APT_LOCK_WAIT: seconds to wait for the lock (300);
# ORVANE_APT_LOCK_POLL: seconds between tries (5).

orvane_package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Runs a package manager command; while it fails because the lock is held,
# tries again until the wait is over. A failure of any other kind, or the
# lock still held at the end, returns the command's own status and message.
orvane_apt_run() {
  local wait=${ORVANE_APT_LOCK_WAIT:-300} poll=${ORVANE_APT_LOCK_POLL:-5}
  local deadline=$((SECONDS + wait)) err status locked said=0
  err=$(mktemp)
  while :; do
    status=0
    "$@" 2>"$err" || status=$?
    locked=0
    if [ $status -ne 0 ] &&
      grep -Eiq 'could not get lock|unable to (acquire|lock)|(is|was) locked' "$err"; then
      locked=1
    fi
    if [ $locked -eq 0 ] || [ $SECONDS -ge $deadline ]; then
      cat "$err" >&2
      rm -f "$err"
      [ $locked -eq 0 ] ||
        echo "error: the package manager's lock was still held after ${wait} s" >&2
      return $status
    fi
    if [ $said -eq 0 ]; then
      echo "Waiting up to ${wait} s for the package manager's lock: $(grep -Eim1 'lock' "$err")"
      said=1
    fi
    sleep "$poll"
  done
}

orvane_install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    orvane_package_installed "$pkg" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  # sudo clears the environment, so the frontend goes in through env.
  local as_root=(env DEBIAN_FRONTEND=noninteractive)
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "error: installing ${missing[*]} needs root: run as root or install sudo" >&2
      return 1
    fi
    as_root=(sudo "${as_root[@]}")
  fi

  local arch
  for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
    if [ "$arch" != "$(dpkg --print-architecture)" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "Adding the $arch architecture to dpkg"
      orvane_apt_run "${as_root[@]}" dpkg --add-architecture "$arch"
    fi
  done
  echo "Installing: ${missing[*]}"
  orvane_apt_run "${as_root[@]}" apt-get update -qq
  orvane_apt_run "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Sourced by the scripts that need Debian packages.

# as_root COMMAND...: runs COMMAND as root, through sudo unless root already.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing PACKAGE...: installs those of the Debian packages that are
# not installed yet, with apt-get, as root or through sudo. A package named
# with an architecture (libc6:arm64) has that architecture added to dpkg's
# first.
install_missing() {
  local package missing=()
  for package; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  for package in "${missing[@]}"; do
    case $package in
      *:*) dpkg --print-foreign-architectures | grep -qx "${package#*:}" ||
        as_root dpkg --add-architecture "${package#*:}" ;;
    esac
  done
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

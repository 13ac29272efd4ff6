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

# arm_libraries_for_this_run: the ARM C libraries beside the machine's own
# (multiarch), whose symbols files give the ARM packages their Depends, for
# this run only. At its end, however it ends, the packages of
# those architectures that it added are purged, and the architectures that it
# added removed, so that dpkg is left as it was found; remove_arm_libraries
# does it sooner. Sets the script's EXIT trap.
arm_libraries_for_this_run() {
  architectures_before=$(dpkg --print-foreign-architectures)
  packages_before=$(installed_packages)
  trap remove_arm_libraries EXIT
  trap 'exit 130' INT TERM
  install_missing libc6:arm64 libc6:armhf
}
installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n' | awk '$1 ~ /^[ih]/ { print $2 }' |
    sort
}
remove_arm_libraries() {
  local added arch
  added=$(installed_packages | comm -13 <(echo "$packages_before") - | grep -E ':(arm64|armhf)$' || true)
  if [ -n "$added" ]; then
    echo "Removing what this run added for ARM:" $added
    # Some of what the C library pulls in (libgcc-s1) is protected on the
    # machine's own architecture; these are another architecture's copies,
    # which nothing of the machine's uses. dpkg's warnings about exactly
    # that, and about the cross tools' own files in the libraries' folders,
    # are left out.
    # shellcheck disable=SC2086 # one package a word
    as_root dpkg --purge --force-remove-protected $added 2>&1 >/dev/null |
      { grep -vE 'protected package|overriding problem because --force|not empty so not removed' ||
        true; } >&2
  fi
  for arch in arm64 armhf; do
    if ! grep -qx "$arch" <<<"$architectures_before" &&
      dpkg --print-foreign-architectures | grep -qx "$arch"; then
      as_root dpkg --remove-architecture "$arch"
      echo "Removed the dpkg architecture $arch, which this run added"
    fi
  done
  trap - EXIT
}

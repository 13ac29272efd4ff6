# Another user than root, who, unlike root, is held to files' permissions.
# The tool is copied where that user can reach it: the build tree may sit
# below a private directory.

# The reason a case as another user cannot run here, or nothing when it can.
other_user_missing() {
  if ((windows)); then
    echo "Windows has no other user to switch to"
  elif [ "$(id -u)" != 0 ]; then
    echo "needs root, to run the tool as another user"
  elif ! command -v setpriv >/dev/null; then
    echo "needs setpriv (Debian util-linux)"
  fi
}

# shared_dir: a folder that every user may read, removed at the end; its
# path in $SHARED.
shared_dir() {
  [ -n "${SHARED:-}" ] && return 0
  SHARED=$(mktemp -d /tmp/e2e-shared.XXXXXX)
  chmod 755 "$SHARED"
  on_exit remove_shared_dir
}
remove_shared_dir() { rm -rf "$SHARED"; }

# nobody_tool ARRAY: sets ARRAY to the command that runs the tool as the
# user nobody, from a copy that user can reach.
nobody_tool() {
  local -n command=$1
  local copy
  shared_dir
  copy="$SHARED/$(basename "${TOOL[-1]}")"
  [ -e "$copy" ] || cp "${TOOL[-1]}" "$copy"
  command=(setpriv --reuid=65534 --regid=65534 --clear-groups "${TOOL[@]:0:${#TOOL[@]}-1}" "$copy")
}
as_nobody() {
  local nobody
  nobody_tool nobody
  "${nobody[@]}" "$@"
}

# Another user than root, who, unlike root, is held to files' permissions.
# As root, the tool is copied where that user can reach it: the build tree
# may sit below a private directory.

# The reason a case as another user than root cannot run here, or nothing
# when it can: as root, by switching to nobody; as any other user, as that
# user, whom permissions hold already.
other_user_missing() {
  if ((windows)); then
    echo "Windows has no other user to switch to"
  elif [ "$(id -u)" = 0 ] && ! command -v setpriv >/dev/null; then
    echo "needs setpriv (Debian util-linux), to run the tool as another user than root"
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

# unprivileged_tool ARRAY: sets ARRAY to the command that runs the tool as
# another user than root: as root, the user nobody, from a copy that user
# can reach; as any other user, the tool itself.
unprivileged_tool() {
  local -n tool_command=$1
  if [ "$(id -u)" != 0 ]; then
    tool_command=("${TOOL[@]}")
    return
  fi
  local copy
  shared_dir
  copy="$SHARED/$(basename "${TOOL[-1]}")"
  [ -e "$copy" ] || cp "${TOOL[-1]}" "$copy"
  tool_command=(setpriv --reuid=65534 --regid=65534 --clear-groups "${TOOL[@]:0:${#TOOL[@]}-1}" "$copy")
}
as_unprivileged() {
  local unprivileged
  unprivileged_tool unprivileged
  "${unprivileged[@]}" "$@"
}

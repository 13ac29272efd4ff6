# For the packaging checks: the source as a user has it, and its workflows.

# source_copy SOURCE DIR: a fresh copy of the source tree at DIR, without
# its build folders and history, to build in as a user would.
source_copy() {
  mkdir -p "$2" && tar --exclude=./build --exclude=./.git -C "$1" -cf - . | tar -C "$2" -xf -
}

# clean_environment COMMAND...: runs COMMAND as a user's own build would,
# in an environment of its own: nothing of the build that runs the tests
# (a distribution's flags, make's jobserver in MAKEFLAGS) reaches it. Only
# the search path, the home and temporary folders, and the time stamp of a
# reproducible build pass.
clean_environment() {
  env -i PATH="$PATH" HOME="$HOME" TMPDIR="${TMPDIR:-/tmp}" LC_ALL=C \
    ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"} "$@"
}

# workflow_in_copy SOURCE DIR WORKFLOW: the CMake workflow preset in a fresh
# copy of the source at DIR, its output in DIR.log; the script ends, saying
# so, when it fails.
workflow_in_copy() {
  source_copy "$1" "$2"
  (cd "$2" && clean_environment cmake --workflow --preset "$3") >"$2.log" 2>&1 ||
    { tail -30 "$2.log"; echo "FAIL the workflow $3"; exit 1; }
}

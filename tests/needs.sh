#!/usr/bin/env bash
# needs.sh COMMAND PACKAGE -- COMMAND ARGS...: runs the command when COMMAND,
# from the Debian PACKAGE, is on the PATH; else says what is missing and ends
# with 77, which the build counts as skipped.
if ! command -v "$1" >/dev/null; then
  echo "skip: needs $1 (Debian $2), which is not on the PATH"
  exit 77
fi
shift 3
exec "$@"

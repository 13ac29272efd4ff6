#!/usr/bin/env bash
# c_library_only.sh PROGRAM...: each program needs no shared library but the
# C library: no C++ runtime, whose binding would cost its start more than its
# work (docs/performance.md). The C library's own loader may be named too,
# as on ARM, where the stack protector's guard lives in it. Run where the
# build links dynamically.
set -u
status=0
for program; do
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' |
    tr '\n' ' ')
  if [ "$needed" = "libc.so.6 " ]; then
    echo "ok   $(basename "$program") needs: $needed"
  else
    echo "FAIL $(basename "$program") needs: $needed(only libc.so.6 expected)"
    status=1
  fi
done
exit "$status"

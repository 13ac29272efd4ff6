# Cross-compiling for 64-bit big-endian Linux (IBM Z) with Debian's
# g++-s390x-linux-gnu, for the tests: the programs are static and run under
# qemu-s390x (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(GAMETOOLS_TRIPLET s390x-linux-gnu)
set(GAMETOOLS_EMULATOR qemu-s390x)
set(GAMETOOLS_STATIC ON)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

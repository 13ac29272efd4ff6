# Cross-compiling for 32-bit x86 Linux with Debian's g++-i686-linux-gnu, for
# the tests: the programs are static, and an x86-64 Linux kernel runs them
# directly, with no emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GAMETOOLS_TRIPLET i686-linux-gnu)
set(GAMETOOLS_STATIC ON)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

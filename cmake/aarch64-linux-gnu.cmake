# Cross-compiling for 64-bit ARM Linux (arm64: a Raspberry Pi 3 or later, an
# ARM server) with Debian's g++-aarch64-linux-gnu. The programs run under
# qemu-aarch64 (qemu-user), with the target's C library from the cross
# compiler's own copy.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The test builds are static (GAMETOOLS_STATIC), as on the other cross hosts;
# the packaged programs are dynamic, as the target's own packages are.
if(GAMETOOLS_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# The packages' names for the architecture, and where its own libraries
# are installed beside the build machine's (multiarch).
set(GAMETOOLS_DEBIAN_ARCHITECTURE arm64)
set(GAMETOOLS_MULTIARCH aarch64-linux-gnu)
set(GAMETOOLS_RPM_ARCHITECTURE aarch64)

find_program(QEMU_AARCH64_PROGRAM qemu-aarch64)
if(QEMU_AARCH64_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64_PROGRAM} -L /usr/aarch64-linux-gnu)
endif()

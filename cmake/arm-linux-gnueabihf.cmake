# Cross-compiling for 32-bit ARM Linux with hardware floating point (armhf: a
# Raspberry Pi 2 or later on a 32-bit system) with Debian's
# g++-arm-linux-gnueabihf. The programs run under qemu-arm (qemu-user), with
# the target's C library from the cross compiler's own copy.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# GCC notes that its passing of some arguments changed in 7.1; that matters
# only when linking with code built by an older compiler, which nothing here is.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# The test builds are static (GAMETOOLS_STATIC), as on the other cross hosts;
# the packaged programs are dynamic, as the target's own packages are.
if(GAMETOOLS_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# The packages' names for the architecture, and where its own libraries
# are installed beside the build machine's (multiarch).
set(GAMETOOLS_DEBIAN_ARCHITECTURE armhf)
set(GAMETOOLS_MULTIARCH arm-linux-gnueabihf)
set(GAMETOOLS_RPM_ARCHITECTURE armv7hl)

find_program(QEMU_ARM_PROGRAM qemu-arm)
if(QEMU_ARM_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_ARM_PROGRAM} -L /usr/arm-linux-gnueabihf)
endif()

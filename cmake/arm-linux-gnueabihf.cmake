# Cross-compiling for 32-bit ARM Linux with hardware floating point (armhf: a
# Raspberry Pi 2 or later on a 32-bit system) with Debian's
# g++-arm-linux-gnueabihf. The programs run under qemu-arm (qemu-user). The
# test builds are static (GAMETOOLS_STATIC, set by the presets); the packaged
# programs are dynamic.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(GAMETOOLS_TRIPLET arm-linux-gnueabihf)
set(GAMETOOLS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# GCC notes that its passing of some arguments changed in 7.1; that matters
# only when linking with code built by an older compiler, which nothing here is.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# The packages' names for the architecture, and where its own libraries are
# installed beside the build machine's (multiarch).
set(GAMETOOLS_DEBIAN_ARCHITECTURE armhf)
set(GAMETOOLS_MULTIARCH arm-linux-gnueabihf)
set(GAMETOOLS_RPM_ARCHITECTURE armv7hl)

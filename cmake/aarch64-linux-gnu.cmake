# Cross-compiling for 64-bit ARM Linux (arm64: a Raspberry Pi 3 or later, an
# ARM server) with Debian's g++-aarch64-linux-gnu. The programs run under
# qemu-aarch64 (qemu-user). The test builds are static (GAMETOOLS_STATIC, set
# by the presets); the packaged programs are dynamic.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GAMETOOLS_TRIPLET aarch64-linux-gnu)
set(GAMETOOLS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# The packages' names for the architecture, and where its own libraries are
# installed beside the build machine's (multiarch).
set(GAMETOOLS_DEBIAN_ARCHITECTURE arm64)
set(GAMETOOLS_MULTIARCH aarch64-linux-gnu)
set(GAMETOOLS_RPM_ARCHITECTURE aarch64)

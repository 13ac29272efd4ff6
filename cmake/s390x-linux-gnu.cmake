# Cross-compiling for 64-bit big-endian Linux (IBM Z) with Debian's
# g++-s390x-linux-gnu. Tests run the programs under qemu-s390x (qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Static programs need no s390x C library under the emulator.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(QEMU_S390X_PROGRAM qemu-s390x)
if(QEMU_S390X_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_S390X_PROGRAM})
endif()

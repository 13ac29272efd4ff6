# What the Linux cross toolchain files share: the compilers of a Debian cross
# toolchain, named by GAMETOOLS_TRIPLET, the libraries and headers of its root,
# and qemu-user, named by GAMETOOLS_EMULATOR, to run its programs. Each file
# sets those two and CMAKE_SYSTEM_PROCESSOR, then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${GAMETOOLS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GAMETOOLS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${GAMETOOLS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The test builds are static (GAMETOOLS_STATIC): the host has no C library of
# the target to run them with. The packaged programs are dynamic, as the
# target's own packages are.
if(GAMETOOLS_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# A dynamic program finds the target's C library in the cross toolchain's
# root; a static one needs none.
if(GAMETOOLS_EMULATOR)
  find_program(GAMETOOLS_EMULATOR_PROGRAM ${GAMETOOLS_EMULATOR})
  if(GAMETOOLS_EMULATOR_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GAMETOOLS_EMULATOR_PROGRAM} -L /usr/${GAMETOOLS_TRIPLET})
  endif()
endif()

# Cross-building the Windows programs (64-bit) with MinGW-w64 on Linux.
#
# The posix thread model is needed: the default one has no std::mutex, which
# the test framework uses. The C++ and GCC runtimes and the thread library are
# linked in statically, so the programs need only the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(IMPVND_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${IMPVND_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${IMPVND_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${IMPVND_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${IMPVND_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine (see scripts/build-windows.sh for the prefix),
# through run-under-wine.sh: their output kept apart from ctest's pipe, and a
# start that Wine failed tried again.
find_program(IMPVND_WINE NAMES wine wine64)
if(IMPVND_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh ${IMPVND_WINE})
endif()

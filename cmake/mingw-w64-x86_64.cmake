# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain (GCC 12, POSIX threads, so
# std::thread and std::mutex work). Used for lorix itself and for the libraries that
# scripts/windows-deps.sh builds; LORIX_MINGW_PREFIXES lists the install trees of those.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Every executable carries its C++ runtime and winpthreads, so it runs without MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} $ENV{LORIX_MINGW_PREFIXES})
list(TRANSFORM CMAKE_FIND_ROOT_PATH REPLACE ":" ";")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs built here run under Wine in the tests.
find_program(LORIX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(LORIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LORIX_WINE})
endif()

# SPDX-License-Identifier: MIT
# Cross-builds the Windows programs with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix).
# The posix flavour of the compiler carries std::thread and std::mutex; the runtime is
# linked statically, so a program needs no DLL beside it (libstdc++, libgcc and
# winpthread included).
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zorvik_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zorvik_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zorvik_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zorvik_mingw}-windres)
set(CMAKE_AR ${zorvik_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${zorvik_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# Headers and libraries come from the MinGW tree only; programs (the build's own tools)
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${zorvik_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 8 and later: the calls the back end uses (CompareStringEx,
# QueryFullProcessImageNameW, SHGetKnownFolderPath) are declared from Vista on; the
# Unicode forms of the Win32 headers throughout.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0602 -DWINVER=0x0602 -DUNICODE -D_UNICODE")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0602 -DWINVER=0x0602 -DUNICODE -D_UNICODE")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs and other programs the build runs go through Wine's 64-bit loader, by way
# of scripts/wine-test-run, which starts a program again that Wine did not get started.
find_program(ZORVIK_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(ZORVIK_WINE64 NAMES wine64)
if(ZORVIK_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test-run;${ZORVIK_WINE64}")
endif()

# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the
# POSIX thread model, which std::thread needs). Everything is linked statically, so the .exe
# files run with no DLL beside them.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# scripts/windows does this, builds the command line and its tests and runs them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SPRITELOOM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SPRITELOOM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SPRITELOOM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SPRITELOOM_MINGW_PREFIX}-windres)

# Headers and libraries of the target only; programs (help2man, python3) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SPRITELOOM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside each .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine when one is installed (ctest, and CMake's own checks).
find_program(SPRITELOOM_WINE wine)
if(SPRITELOOM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SPRITELOOM_WINE})
endif()

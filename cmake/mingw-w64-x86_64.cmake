# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the
# POSIX thread model, which std::thread needs). Everything is linked statically, so the .exe
# files run with no DLL beside them.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DSPRITELOOM_WINDOWS_PREFIX=$(scripts/windows-deps --print-prefix)
#
# SPRITELOOM_WINDOWS_PREFIX (or the environment variable of that name) is where
# scripts/windows-deps installed zlib, libpng, jsoncpp, giflib and Qt built for MinGW; headers,
# libraries and CMake packages are looked up there and in the MinGW sysroot, nowhere else.
# scripts/windows does all this, builds both programs and their tests and runs them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SPRITELOOM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SPRITELOOM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SPRITELOOM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SPRITELOOM_MINGW_PREFIX}-windres)

if(NOT SPRITELOOM_WINDOWS_PREFIX AND DEFINED ENV{SPRITELOOM_WINDOWS_PREFIX})
  set(SPRITELOOM_WINDOWS_PREFIX "$ENV{SPRITELOOM_WINDOWS_PREFIX}")
endif()
set(SPRITELOOM_WINDOWS_PREFIX "${SPRITELOOM_WINDOWS_PREFIX}" CACHE PATH
    "The libraries built for MinGW (scripts/windows-deps --print-prefix)")
# CMake's own checks (try_compile) read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPRITELOOM_WINDOWS_PREFIX)

# Headers and libraries of the target only; programs (help2man, python3, Qt's moc, rcc and uic)
# from the build machine.
set(CMAKE_FIND_ROOT_PATH ${SPRITELOOM_WINDOWS_PREFIX} /usr/${SPRITELOOM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# libz.a, not the import library of a zlib DLL (Debian's libz-mingw-w64-dev has both).
set(ZLIB_USE_STATIC_LIBS ON)
# Qt's host tools are the build machine's Qt of the same version.
set(QT_HOST_PATH /usr)
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE SPRITELOOM_HOST_MULTIARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(SPRITELOOM_HOST_MULTIARCH)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${SPRITELOOM_HOST_MULTIARCH}/cmake)
endif()

# libgcc, libstdc++ and winpthread inside each .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine when one is installed (ctest, and CMake's own checks).
find_program(SPRITELOOM_WINE wine)
if(SPRITELOOM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SPRITELOOM_WINE})
endif()

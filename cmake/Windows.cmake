# The Windows build (cross-built with MinGW-w64, see mingw-w64-x86_64.cmake): the core, the
# command line, the window and their tests, against the static libraries and Qt that
# scripts/windows-deps builds from Debian's sources. What is not found is left out with a
# message: the window without Qt, PNG, JSON, GIF and packed archive entries without their
# libraries (the NameMissing.cpp files refuse them).
if(SPRITELOOM_GUI)
  find_package(Qt6 QUIET COMPONENTS Widgets Gui Test)
  if(NOT Qt6Widgets_FOUND OR NOT Qt6Test_FOUND)
    message(STATUS "Windows: no Qt for MinGW (scripts/windows-deps builds one): the window is left out")
    set(SPRITELOOM_GUI OFF)
  endif()
endif()
set(SPRITELOOM_BENCH OFF)
# The window's icon is a resource of its program (Packaging.cmake).
enable_language(RC)

# Inline functions of the standard library and Qt (COMDATs) are compiled into many objects, at
# -O2 in the core and the libraries, at -O1 in the tests; the linker keeps one copy. Without
# -fno-ipa-ra GCC lets a caller rely on the registers its own copy leaves alone, which the kept
# copy may not (scripts/windows-deps builds the libraries so too).
add_compile_options(-fno-ipa-ra)

# Wide (UTF-16) Windows functions by default, and no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# CLI11 is headers only: the build machine's copy, in a folder of its own so that no other
# header of the build machine is seen.
if(NOT CLI11_INCLUDE_DIR)
  find_path(SPRITELOOM_HOST_CLI11 CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${SPRITELOOM_HOST_CLI11}/CLI DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
  set(CLI11_INCLUDE_DIR ${CMAKE_BINARY_DIR}/host-headers CACHE PATH "CLI11's headers" FORCE)
endif()

# The libraries, each once.
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  message(STATUS "Windows: no libpng for MinGW: PNG frames are refused (src/imaging/PngFileMissing.cpp)")
  set(SPRITELOOM_PNG OFF)
endif()
find_package(GIF 5 QUIET)
if(NOT GIF_FOUND)
  message(STATUS "Windows: no giflib for MinGW: GIF export is refused (src/imaging/GifWriterMissing.cpp)")
  set(SPRITELOOM_GIF OFF)
endif()
find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND)
  message(STATUS "Windows: no zlib for MinGW: packed entries of the game's archives and compressed .aseprite cels are refused (src/imaging/InflateMissing.cpp)")
  set(SPRITELOOM_ZLIB OFF)
endif()

# GoogleTest built from its sources (Debian's googletest package puts them in /usr/src).
if(SPRITELOOM_TESTS AND NOT TARGET GTest::gtest)
  set(SPRITELOOM_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SPRITELOOM_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# The tests name files of the source tree and the build folder by their Linux paths; a program
# under Wine finds them on the drive that maps the build machine's root.
set(SPRITELOOM_HOST_DRIVE "Z:" CACHE STRING "The drive letter under which Windows programs see / (Wine's Z:)")

# The Windows build (cross-built with MinGW-w64, see mingw-w64-x86_64.cmake): the core, the
# command line and the tests of the core and the command line. The window needs Qt for Windows,
# which this build does not have (docs/windows.md).
if(SPRITELOOM_GUI)
  message(STATUS "Windows: the window is not built here (SPRITELOOM_GUI=OFF); see docs/windows.md")
  set(SPRITELOOM_GUI OFF)
endif()
set(SPRITELOOM_BENCH OFF)

# Wide (UTF-16) Windows functions by default, and no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# CLI11 is headers only: the build machine's copy, in a folder of its own so that no other
# header of the build machine is seen.
if(NOT CLI11_INCLUDE_DIR)
  find_path(SPRITELOOM_HOST_CLI11 CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${SPRITELOOM_HOST_CLI11}/CLI DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
  set(CLI11_INCLUDE_DIR ${CMAKE_BINARY_DIR}/host-headers CACHE PATH "CLI11's headers" FORCE)
endif()

# Debian has no libpng, jsoncpp or giflib for MinGW. What needs one of them is left out unless a
# build of it for Windows is found (give its install in CMAKE_PREFIX_PATH): PNG frames, animation
# JSON files and GIF export are then refused with a message (the NameMissing.cpp files).
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  message(STATUS "Windows: no libpng for MinGW: PNG frames are refused (src/imaging/PngFileMissing.cpp)")
  set(SPRITELOOM_PNG OFF)
endif()
find_package(jsoncpp CONFIG QUIET)
if(NOT TARGET JsonCpp::JsonCpp)
  message(STATUS "Windows: no jsoncpp for MinGW: animation JSON is refused (src/projects/AnimationJsonMissing.cpp)")
  set(SPRITELOOM_JSON OFF)
endif()
find_package(GIF 5 QUIET)
if(NOT GIF_FOUND)
  message(STATUS "Windows: no giflib for MinGW: GIF export is refused (src/imaging/GifWriterMissing.cpp)")
  set(SPRITELOOM_GIF OFF)
endif()
find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND)
  message(STATUS "Windows: no zlib for MinGW: packed entries of the game's archives are refused (src/imaging/LodUnpackMissing.cpp)")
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

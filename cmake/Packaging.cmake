# What `cmake --install` puts where, and the packages CPack makes from it (scripts/package runs
# both): on Linux a Debian package, spriteloom_VERSION_amd64.deb, with the window, the command
# line, the desktop entry, the icon, the file types and the man pages of both; on Windows
# a zip, spriteloom-VERSION-win64.zip, with the command line, the README and the example.
include(GNUInstallDirs)

set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

if(WIN32)
  # The zip and the setup program hold one folder: both programs, their documents, the licences
  # and the example beside each other.
  install(TARGETS spriteloom-cli RUNTIME DESTINATION .)
  if(SPRITELOOM_GUI)
    install(TARGETS spriteloom RUNTIME DESTINATION .)
    # The icon Explorer, the taskbar and the Start menu show.
    file(WRITE ${CMAKE_BINARY_DIR}/spriteloom.rc "1 ICON \"${PACKAGING_DIR}/spriteloom.ico\"\n")
    target_sources(spriteloom PRIVATE ${CMAKE_BINARY_DIR}/spriteloom.rc)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/windows.md ${CMAKE_SOURCE_DIR}/LICENSE
          DESTINATION .)
  install(FILES ${PACKAGING_DIR}/spriteloom.ico DESTINATION .)
  # The guides, with their pictures, where the README's links find them.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION docs)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/creature DESTINATION examples)
  # What the programs contain besides this project's code: the libraries and Qt (linked in
  # statically; scripts/windows-deps keeps each Debian source package's copyright file and the
  # list of the packages and versions), CLI11, and the GCC and MinGW-w64 runtime.
  set(SPRITELOOM_LICENSES ${CMAKE_BINARY_DIR}/licenses)
  file(MAKE_DIRECTORY ${SPRITELOOM_LICENSES})
  set(sources_text "")
  if(EXISTS ${SPRITELOOM_WINDOWS_PREFIX}/share/licenses/sources.txt)
    file(READ ${SPRITELOOM_WINDOWS_PREFIX}/share/licenses/sources.txt sources_text)
    file(GLOB dep_copyrights ${SPRITELOOM_WINDOWS_PREFIX}/share/licenses/*.copyright)
    # The cache may hold libraries the programs no longer link (jsoncpp): only what is in them.
    string(REGEX REPLACE "[^\n]*libjsoncpp[^\n]*\n" "" sources_text "${sources_text}")
    list(FILTER dep_copyrights EXCLUDE REGEX "/libjsoncpp[^/]*$")
    file(COPY ${dep_copyrights} DESTINATION ${SPRITELOOM_LICENSES})
  endif()
  foreach(pair "libcli11-dev;cli11" "g++-mingw-w64-x86-64-posix;gcc-mingw-w64" "mingw-w64-x86-64-dev;mingw-w64")
    list(GET pair 0 package)
    list(GET pair 1 source)
    execute_process(COMMAND dpkg-query -W "-f=\${source:Version}" ${package}
                    OUTPUT_VARIABLE version ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(APPEND sources_text "  ${source} ${version}\n")
    if(EXISTS /usr/share/doc/${package}/copyright)
      configure_file(/usr/share/doc/${package}/copyright ${SPRITELOOM_LICENSES}/${source}.copyright COPYONLY)
    endif()
  endforeach()
  foreach(text LGPL-3 GPL-3)
    configure_file(/usr/share/common-licenses/${text} ${SPRITELOOM_LICENSES}/${text}.txt COPYONLY)
  endforeach()
  configure_file(${PACKAGING_DIR}/windows/licenses.txt.in ${SPRITELOOM_LICENSES}/README.txt @ONLY)
  install(DIRECTORY ${SPRITELOOM_LICENSES}/ DESTINATION licenses)
else()
  install(TARGETS spriteloom-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(SPRITELOOM_GUI)
    install(TARGETS spriteloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PACKAGING_DIR}/spriteloom.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # The PNG files are the SVG drawn at their sizes (rsvg-convert -w N -h N).
    install(FILES ${PACKAGING_DIR}/spriteloom.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 48 256)
      install(FILES ${PACKAGING_DIR}/spriteloom-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME spriteloom.png)
    endforeach()
    install(FILES ${PACKAGING_DIR}/spriteloom-mime.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME spriteloom.xml)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian's copyright file (this project's licence, and the Debian source packages and
  # versions built against) and the changelog.
  execute_process(COMMAND dpkg-query -W "-f=  \${source:Package} \${source:Version}\n" libcli11-dev qt6-base-dev
                          libpng-dev zlib1g-dev libgif-dev libstdc++-12-dev libc6-dev
                  OUTPUT_VARIABLE SPRITELOOM_SOURCE_PACKAGES ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "\n+$" "" SPRITELOOM_SOURCE_PACKAGES "${SPRITELOOM_SOURCE_PACKAGES}")
  string(REPLACE "\n" "\n " SPRITELOOM_SOURCE_PACKAGES " ${SPRITELOOM_SOURCE_PACKAGES}")
  file(READ /etc/debian_version SPRITELOOM_DEBIAN_VERSION)
  string(STRIP "${SPRITELOOM_DEBIAN_VERSION}" SPRITELOOM_DEBIAN_VERSION)
  configure_file(${PACKAGING_DIR}/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${CHANGELOG}
    COMMAND gzip -9n -c ${PACKAGING_DIR}/changelog > ${CHANGELOG}
    DEPENDS ${PACKAGING_DIR}/changelog)
  add_custom_target(changelog ALL DEPENDS ${CHANGELOG})
  install(FILES ${CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/creature DESTINATION ${CMAKE_INSTALL_DATADIR}/spriteloom/examples)

  # The man page is made from the program's own --help when help2man is there.
  find_program(SPRITELOOM_HELP2MAN help2man)
  if(SPRITELOOM_HELP2MAN)
    set(MANPAGE ${CMAKE_BINARY_DIR}/spriteloom-cli.1.gz)
    add_custom_command(OUTPUT ${MANPAGE}
      COMMAND ${PACKAGING_DIR}/make-manpage $<TARGET_FILE:spriteloom-cli> ${MANPAGE}
      DEPENDS spriteloom-cli ${PACKAGING_DIR}/make-manpage
      COMMENT "Writing the man page of spriteloom-cli")
    add_custom_target(manpage ALL DEPENDS ${MANPAGE})
    install(FILES ${MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    if(SPRITELOOM_GUI)
      set(WINDOW_MANPAGE ${CMAKE_BINARY_DIR}/spriteloom.1.gz)
      add_custom_command(OUTPUT ${WINDOW_MANPAGE}
        COMMAND ${PACKAGING_DIR}/make-manpage $<TARGET_FILE:spriteloom> ${WINDOW_MANPAGE}
        DEPENDS spriteloom ${PACKAGING_DIR}/make-manpage
        COMMENT "Writing the man page of spriteloom")
      add_custom_target(window_manpage ALL DEPENDS ${WINDOW_MANPAGE})
      install(FILES ${WINDOW_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  else()
    message(STATUS "help2man not found: no man page (scripts/package installs it)")
  endif()
endif()

set(CPACK_PACKAGE_NAME spriteloom)
set(CPACK_PACKAGE_VENDOR Spriteloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds DEF sprite archives from 256-colour frames")
set(CPACK_PACKAGE_CONTACT "Spriteloom developers <spriteloom@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME spriteloom-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME spriteloom_${PROJECT_VERSION}_amd64.deb)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries from dpkg-shlibdeps, and Qt's platform plugins, which the window cannot start
  # without and which Qt's own packages only recommend.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Spriteloom turns lists of 256-colour BMP frames into DEF files, the sprite\n"
    "archives of a turn-based strategy game: a window to build the frame list, its\n"
    "groups and settings (spriteloom), and a command line (spriteloom-cli) that\n"
    "compiles saved projects, shows what a DEF holds and takes one apart.")
  string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
endif()
include(CPack)

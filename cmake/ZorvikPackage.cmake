# SPDX-License-Identifier: MIT
# The Debian package: `make package` builds zorvik_<version>_<arch>.deb from a release
# build installed under /usr. Dependencies are computed from the binaries (dpkg-shlibdeps).

# Debian wants the licence as /usr/share/doc/<package>/copyright and a compressed
# changelog beside it.
set(zorvik_docdir ${CMAKE_INSTALL_DATADIR}/doc/zorvik)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright DESTINATION ${zorvik_docdir})
find_program(GZIP gzip REQUIRED)
set(zorvik_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${zorvik_changelog}
  COMMAND sh -c "\"$1\" -9nc < \"$2\" > \"$3\"" sh ${GZIP} ${PROJECT_SOURCE_DIR}/doc/changelog ${zorvik_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(zorvik_changelog ALL DEPENDS ${zorvik_changelog})
install(FILES ${zorvik_changelog} DESTINATION ${zorvik_docdir})

# CMake's stripping keeps the .comment and .note sections (compiler versions), which
# Debian's own packaging tools remove as well; a stripped install (the package's) drops them.
# Runs after every program is installed: install rules run in add_subdirectory order.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program zorvik zorvik-cli)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      if(EXISTS \"\${file}\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zorvik developers")
set(CPACK_PACKAGE_CONTACT "The Zorvik developers <maintainers@zorvik.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remove catalogue items of the Plansmith room planner")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The planner runs under Wine; Zorvik reads and edits its prefixes without running Wine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zorvik lists the catalogue furniture and gadgets that the Plansmith room
planner, run under Wine, has installed, shows their preview pictures, and
deletes an item cleanly: its function block leaves the planner's script
files, the textures, previews and surface files no remaining block uses are
deleted, and its value leaves the Wine registry hive (user.reg).
.
Zorvik deletes nothing while Wine runs for the planner's prefix.")

include(CPack)

# The Debian package: `cpack -G DEB` in a Release build directory gives brimlo_VERSION_ARCH.deb
# with its dependencies computed from the programs' shared libraries (dpkg-shlibdeps).
set(BRIMLO_MAINTAINER "Brimlo developers <maintainers@brimlo.example.org>" CACHE STRING "Package maintainer")

# What Debian wants beside every package: the copyright and the changelog.
set(debian_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${debian_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${debian_changelog}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(brimlo_package_docs ALL DEPENDS ${debian_changelog})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${debian_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimlo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brimlo developers")
set(CPACK_PACKAGE_CONTACT "${BRIMLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mouse-driven editor for 256-colour bitmap sprites")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRIMLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BRIMLO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brimlo keeps a bank of 1000 sprite slots and one palette of 256 colours,
edits one sprite of up to 64 x 64 pixels at a time in a zoomed canvas, and
loads and saves pictures in BLK, PAK, PCX and CEL files and imports GIFs.
Its screen is a fixed 320 x 200 picture of 256 colours, shown in a window.
.
brimlo-tool, the command-line companion, turns banks and pictures into
indexed PNG files and sprite sheets with JSON data and back.")
include(CPack)

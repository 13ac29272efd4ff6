# `cpack -G DEB` in the build folder makes a Debian package of the two
# programs and their manual pages.
set(CPACK_PACKAGE_NAME gametools)
set(CPACK_PACKAGE_VENDOR "gametools")
set(CPACK_PACKAGE_CONTACT "Game Tools Maintainers <maintainers@gametools.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "read-only tools for a role-playing game server's mail and player files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n\
 postcheck tells by its exit status whether a player has mail waiting in\n\
 the game's mail file; rosterlist prints the game's player file as a\n\
 numbered listing, one line per player. Neither writes to the game's files.")
# Depends: from the programs' own shared libraries (needs dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)

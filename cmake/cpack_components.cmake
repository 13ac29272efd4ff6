# Every time stamp in a package is the source's (packaging.cmake), unless
# the builder sets SOURCE_DATE_EPOCH: the archives' and the .deb's files, and
# the .rpm's build time.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND NOT CPACK_GAMETOOLS_SOURCE_DATE_EPOCH STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_GAMETOOLS_SOURCE_DATE_EPOCH})
endif()

# Read by CPack for each generator: the Debian package takes Debian's
# copyright and changelog, the RPM the licence file, the portable archive the
# README and the licence at its top.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL programs debian_docs)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL programs rpm_docs)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL programs portable_docs)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_GAMETOOLS_PORTABLE_NAME})
endif()

# Read by CPack for each generator: the Debian package takes Debian's
# copyright and changelog, the RPM the licence file.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL programs debian_docs)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL programs rpm_docs)
endif()

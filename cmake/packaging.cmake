# What `cmake --install` lays out, and the packages CPack makes of it: a
# Debian package and an RPM on Linux (`cmake --workflow --preset package`),
# a .zip on Windows (`cmake --workflow --preset windows-package`).
include(GNUInstallDirs)

# Reproducible packages: every time stamp in them is the source's, the time
# of its commit, so that building the same source again gives the same
# bytes. From SOURCE_DATE_EPOCH where the builder sets it; else from a
# source tarball, whose packaging/source-date-epoch `git archive` filled in;
# else from git, in a clone. CPack reads it (cpack_components.cmake), for every
# package.
set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(source_date_epoch STREQUAL "")
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/source-date-epoch source_date_epoch
       REGEX "^[0-9]+$")
endif()
if(source_date_epoch STREQUAL "" AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
set(CPACK_GAMETOOLS_SOURCE_DATE_EPOCH "${source_date_epoch}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_components.cmake)

# The programs' pages (section 1) and the data files' (section 5).
set(GAMETOOLS_MAN_PAGES ${PROJECT_SOURCE_DIR}/postcheck/postcheck.1
                        ${PROJECT_SOURCE_DIR}/rosterlist/rosterlist.1
                        ${PROJECT_SOURCE_DIR}/postcheck/gametools-mail.5
                        ${PROJECT_SOURCE_DIR}/rosterlist/gametools-players.5)

if(WIN32)
  # Windows users have no man: the pages go in as HTML, beside the programs.
  find_program(MANDOC_PROGRAM mandoc)
  set(html_pages)
  if(MANDOC_PROGRAM)
    foreach(page ${GAMETOOLS_MAN_PAGES})
      get_filename_component(name ${page} NAME_WE)
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.html
                         COMMAND ${MANDOC_PROGRAM} -Thtml ${page} > ${name}.html
                         DEPENDS ${page} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
      list(APPEND html_pages ${CMAKE_BINARY_DIR}/${name}.html)
    endforeach()
    add_custom_target(html_pages ALL DEPENDS ${html_pages})
  else()
    message(WARNING "mandoc not found: the Windows package has no manual pages")
  endif()
  install(TARGETS postcheck rosterlist RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${html_pages}
          DESTINATION .)

  set(CPACK_PACKAGE_NAME gametools)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

# The manual pages gzipped as Debian wants them: at the highest level, and
# without a name or a time stamp in the header, so that two builds agree.
find_program(GZIP_PROGRAM gzip)
if(NOT GZIP_PROGRAM)
  message(FATAL_ERROR "gzip not found: the build compresses the manual pages with it "
                      "(Debian and Ubuntu: apt-get install gzip)")
endif()
set(gzipped_pages)
foreach(page ${GAMETOOLS_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\." "" section ${name})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${name}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory man
                     COMMAND ${GZIP_PROGRAM} -9n -c ${page} > man/${name}.gz
                     DEPENDS ${page} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
  list(APPEND gzipped_pages ${CMAKE_BINARY_DIR}/man/${name}.gz)
  list(APPEND gzipped_pages_${section} ${CMAKE_BINARY_DIR}/man/${name}.gz)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory doc
                   COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > doc/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
add_custom_target(gzipped_docs ALL DEPENDS ${gzipped_pages} ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(TARGETS postcheck rosterlist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT programs)
# A stripped install (packages, `cmake --install --strip`) also drops the
# compiler's notes, as Debian's own packaging does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program postcheck rosterlist)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()" COMPONENT programs)
install(FILES ${gzipped_pages_1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES ${gzipped_pages_5} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 COMPONENT programs)
# The licence, for a plain install, where the builder keeps documents; each
# package carries it its own way, as a distribution's may.
if(GAMETOOLS_INSTALL_LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
endif()
# What only the packages hold, left out of a plain `cmake --install`, which
# a distribution's own packaging may run: Debian's machine-readable copyright
# and its changelog; the licence where RPM-based systems keep licences; the
# README and the licence at the top of a portable archive.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian_docs EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/gametools
        COMPONENT rpm_docs EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT portable_docs EXCLUDE_FROM_ALL)

# Packages are made for the build machine and for the ARM hosts, whose
# toolchain files name the architecture; other cross builds are for tests.
if(CMAKE_CROSSCOMPILING AND NOT GAMETOOLS_DEBIAN_ARCHITECTURE)
  return()
endif()


set(CPACK_PACKAGE_NAME gametools)
set(CPACK_PACKAGE_VENDOR "The gametools authors")
set(CPACK_PACKAGE_CONTACT "Game Tools Maintainers <maintainers@gametools.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Read-only tools for a game server's mail and player files")
# The extended description, in lines short enough for every package tool.
set(CPACK_PACKAGE_DESCRIPTION
    "postcheck tells by its exit status whether a player has mail waiting in
the game's mail file; rosterlist prints the game's player file as a
numbered listing, one line per player. Neither writes to the game's files.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://gametools.invalid/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB RPM)
# One package per generator, holding the components that suit it
# (cpack_components.cmake).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# The portable archive (TGZ, the portable presets): gametools-VERSION-linux-x86_64.tar.gz
# and the like, one folder of that name inside.
if(GAMETOOLS_STATIC)
  if(CMAKE_CROSSCOMPILING)
    set(portable_architecture ${CMAKE_SYSTEM_PROCESSOR})
  else()
    set(portable_architecture ${CMAKE_HOST_SYSTEM_PROCESSOR})
  endif()
  if(portable_architecture MATCHES "^arm")
    set(portable_architecture armhf)
  endif()
  set(CPACK_GAMETOOLS_PORTABLE_NAME gametools-${PROJECT_VERSION}-linux-${portable_architecture})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first and starts each line of the description with
# one blank.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Depends: from the programs' own shared libraries (needs dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  # For another architecture, dpkg-shlibdeps reads the symbols files of that
  # architecture's own libraries, installed beside the build machine's
  # (multiarch): the Depends are then the ones a native build would get,
  # with the target distribution's package names. The cross compiler's copy
  # of the libraries is no help: it belongs to cross-compiler packages.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GAMETOOLS_DEBIAN_ARCHITECTURE})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /lib/${GAMETOOLS_MULTIARCH}
                                                  /usr/lib/${GAMETOOLS_MULTIARCH})
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${GAMETOOLS_RPM_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_SOURCE_DIR}/packaging/rpm-changelog)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/gametools/LICENSE")
# The system's own directories belong to its filesystem package, and no
# debugging links come with stripped programs.
list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/licenses /usr/share/man
     /usr/share/man/man1 /usr/share/man/man5)
# The build's time and host come from SOURCE_DATE_EPOCH, not from the
# machine, and no file's time is past it.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none
%define packager ${CPACK_PACKAGE_CONTACT}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")
include(CPack)

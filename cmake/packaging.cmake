# The Debian package: `cpack -G DEB` in the build tree (or `cmake --build build --target
# package`) makes telvora_VERSION_ARCH.deb of what `cmake --install` installs, in /usr.

# Debian wants the manual page and the changelog compressed with gzip -9n (no name and no
# time stamp in the header, so that two builds give the same bytes).
function(telvora_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
# The manual page with the program's version filled in.
configure_file(${CMAKE_SOURCE_DIR}/man/telvora.1 ${CMAKE_BINARY_DIR}/telvora.1 @ONLY)
telvora_gzip(${CMAKE_BINARY_DIR}/telvora.1 ${CMAKE_BINARY_DIR}/telvora.1.gz)
telvora_gzip(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(telvora_documents ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/telvora.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
# So that building only the program still leaves everything `cmake --install` needs.
add_dependencies(telvora telvora_documents)

install(FILES ${CMAKE_BINARY_DIR}/telvora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvora)
set(CPACK_PACKAGE_VERSION ${TELVORA_VERSION})
# The changelog's latest entry is the version packaged: a version changed without an entry
# stops the configuration here rather than giving a package that says two things.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog TELVORA_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT TELVORA_CHANGELOG_TOP MATCHES "^telvora \\(${TELVORA_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog's latest entry is not for version "
                      "${TELVORA_VERSION}: ${TELVORA_CHANGELOG_TOP}")
endif()
set(CPACK_PACKAGE_CONTACT "Telvora maintainers <maintainers@telvora.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "full-screen telephone and address book for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "Telvora keeps a personal book of up to 999 entries (name, street, city,
state, zip code, home and work telephone numbers and a line of notes) in one
file. It runs full screen in an 80 x 25 terminal, driven from the keyboard and
the mouse: it finds entries by any part of the name, changes and deletes them,
and prints one card or the whole book on any printer that CUPS drives.")
# The shared libraries the program links (libc, libtinfo) give its dependencies. libcups is
# loaded only when printing starts, so dpkg-shlibdeps cannot see it: it is named here (its
# package is libcups2t64 from Debian 13 on). So is ICU, loaded by the import, sync and find
# to romanise names in other scripts, of the version built against (libicu72 on Debian 12,
# libicu76 on 13). The print scheduler may be on another machine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 | libcups2t64, libicu${TELVORA_ICU_MAJOR}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups)
set(CPACK_STRIP_FILES ON)

# A source archive (cpack --config CPackSourceConfig.cmake) leaves out the build trees and
# the repository.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")

include(CPack)

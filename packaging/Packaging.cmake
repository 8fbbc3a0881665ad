# The Debian packages, made by CPack from the install rules, one package per
# install component: `cpack -G DEB` in the build folder (packaging/check.sh
# builds, checks, installs and removes them).
#   tolmar7-connections        the command line, its manual page and bash
#                              completion; its postinst makes the shared folder.
#                              Never Qt.
#   tolmar7-connection-editor  the window (built with TOLMAR_BUILD_UI), its
#                              desktop entry, icons and software-centre entry;
#                              depends on tolmar7-connections of its version.

include(GNUInstallDirs)

# The maintainer scripts know where this build keeps the shared profiles.
foreach(script postinst postrm)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
endforeach()

# The values below reach CPack as written (quotes, backslashes and all).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tolmar7-connections")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tolmar")
set(TOLMAR_PACKAGE_MAINTAINER "Tolmar 7 <tolmar7@tolmar7.invalid>" CACHE STRING
    "Maintainer field of the Debian packages (name <address>)")
set(CPACK_PACKAGE_CONTACT "${TOLMAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLMAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "database")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Libraries: from what each package's binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL connections)

set(CPACK_DEBIAN_CONNECTIONS_PACKAGE_NAME "tolmar7-connections")
set(CPACK_DEBIAN_CONNECTIONS_DESCRIPTION
"Tolmar 7 connections from the command line
tolmar7-connections lists, shows, adds, edits, deletes and activates the
connection profiles of Tolmar 7, one INI file per database connection in the
folder shared by all users, ${COMMON_APPDATA_DIR}/Tolmar7/Tolmar7Connections,
with machine-readable output (JSON) and exit statuses for scripts. It exports
connections as a bundle and applies a bundle to a machine idempotently, for
configuration management. It needs no display. The package makes the shared
folder.")
set(CPACK_DEBIAN_CONNECTIONS_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_BINARY_DIR}/packaging/postinst;${CMAKE_CURRENT_BINARY_DIR}/packaging/postrm")

if(TOLMAR_BUILD_UI)
    list(APPEND CPACK_COMPONENTS_ALL editor)

    # The software-centre entry. Its id is the reverse-DNS name of the editor;
    # the desktop entry keeps the program's own name (the one main.cpp gives
    # to setDesktopFileName), and the entry points to it as its launchable.
    set(TOLMAR_APPSTREAM_ID "org.tolmar7.ConnectionEditor")
    # The day this version was released; change it together with the version.
    set(TOLMAR_RELEASE_DATE "2026-12-12")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in
                   ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TOLMAR_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${TOLMAR_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT editor)

    set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME "tolmar7-connection-editor")
    set(CPACK_DEBIAN_EDITOR_DESCRIPTION
"Tolmar 7 connection editor (Редактор соединений)
The connection editor of Tolmar 7, \"Редактор соединений\", keeps one INI
profile per database connection in a folder shared by all users,
${COMMON_APPDATA_DIR}/Tolmar7/Tolmar7Connections, and records which one is
active for each user. Its window lists the connections with their scheme
name and the application server's address, and lets the user add, edit,
delete and activate them.")
    # The same store on disk as the command line, whose package makes the
    # shared folder. Fonts and Qt's own Russian texts: the program looks for
    # them and does without (DejaVu Sans, English buttons).
    set(CPACK_DEBIAN_EDITOR_PACKAGE_DEPENDS "tolmar7-connections (= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_EDITOR_PACKAGE_RECOMMENDS
        "fonts-open-sans, fonts-wine, qt6-translations-l10n, qt6-wayland, libqt6svg6")
endif()

# `package_source` should not sweep up build folders or the repository.
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/;/build[^/]*/;/out/")

include(CPack)

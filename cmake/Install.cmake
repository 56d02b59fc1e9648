# What `make install` puts beside the program (src/ installs bin/faxcrier):
# the manual page, the README and the other documentation, the copyright
# file, and the systemd units as examples for the sysop to copy.
include(GNUInstallDirs)

# Directories the install creates get the usual 0755, whatever the umask of
# the one who builds; Debian's package checks insist on it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

install(FILES ${PROJECT_SOURCE_DIR}/docs/faxcrier.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB faxcrier_doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${faxcrier_doc_pages}
              ${PROJECT_SOURCE_DIR}/docs/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

file(GLOB faxcrier_units CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/contrib/systemd/*)
install(FILES ${faxcrier_units}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/systemd)

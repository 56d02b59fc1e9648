# What `make install` puts beside the program (src/ installs bin/faxcrier):
# the manual page, the README and the other documentation, the copyright
# file, the systemd units of the host trigger (disabled: nothing enables
# them) with their helper, and the example settings of a fax line.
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
install(FILES ${PROJECT_SOURCE_DIR}/contrib/systemd/faxcrier.conf.example
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

install(PROGRAMS ${PROJECT_SOURCE_DIR}/contrib/systemd/faxcrier-flag
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/faxcrier)

# The units name the program and the helper under /usr, as the package
# installs them; an install under another prefix gets its own paths. They
# go to <prefix>/lib/systemd/system, where systemd looks for /usr and
# /usr/local (not the multiarch library directory). The prefix is the
# install's, not the configuration's: CPack installs with /usr.
set(FAXCRIER_UNIT_SOURCES
    ${PROJECT_SOURCE_DIR}/contrib/systemd/faxcrier@.service
    ${PROJECT_SOURCE_DIR}/contrib/systemd/faxcrier@.path)
install(CODE "
  set(libexec \"${CMAKE_INSTALL_LIBEXECDIR}\")
  if(NOT IS_ABSOLUTE \"\${libexec}\")
    set(libexec \"\${CMAKE_INSTALL_PREFIX}/\${libexec}\")
  endif()
  foreach(source ${FAXCRIER_UNIT_SOURCES})
    get_filename_component(name \"\${source}\" NAME)
    file(READ \"\${source}\" text)
    string(REPLACE \"/usr/libexec/faxcrier/\" \"\${libexec}/faxcrier/\" text \"\${text}\")
    string(REPLACE \"/usr/bin/faxcrier \" \"\${CMAKE_INSTALL_PREFIX}/bin/faxcrier \" text \"\${text}\")
    file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/installed-units/\${name}\" \"\${text}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE
         FILES \"${CMAKE_CURRENT_BINARY_DIR}/installed-units/\${name}\")
  endforeach()
")

# `make package`: a Debian package of FaxCrier, built by CPack.
#
# This file has two roles. Included from the top-level CMakeLists.txt it
# sets up CPack. CPack then runs it once more as a pre-build script, on the
# staged tree of the package: there it compresses the manual page and adds
# the Debian changelog, which Debian wants gzipped with -9n (no name, no
# time stamp, so the same sources give the same package), adds the lintian
# overrides (only the package has them), and takes the compilers' .comment
# section out of the stripped program, as Debian's own strip does.

set(FAXCRIER_PACKAGE_CHANGELOG_DATE "Tue, 22 Dec 2026 12:00:00 +0000")

if(CPACK_TEMPORARY_INSTALL_DIRECTORY)
  set(FAXCRIER_SOURCE_DIR "${CPACK_FAXCRIER_SOURCE_DIR}")
  set(FAXCRIER_OBJCOPY "${CPACK_FAXCRIER_OBJCOPY}")
  set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(docdir "${root}/share/doc/${CPACK_PACKAGE_NAME}")
  set(manpage "${root}/share/man/man1/faxcrier.1")
  if(NOT EXISTS "${manpage}")
    message(FATAL_ERROR "the staged package holds no ${manpage}")
  endif()
  file(WRITE "${docdir}/changelog.Debian"
"${CPACK_PACKAGE_NAME} (${CPACK_DEBIAN_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium

  * Package FaxCrier ${CPACK_DEBIAN_PACKAGE_VERSION}: the program, its manual page,
    the README and example systemd units for a host-side run.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${FAXCRIER_PACKAGE_CHANGELOG_DATE}
")
  set(overrides "${root}/share/lintian/overrides")
  file(MAKE_DIRECTORY "${overrides}")
  # The 'nott' override is for the code g++ makes (the overrides file says
  # why); the package of another compiler's build leaves it out, where
  # lintian would find it unused.
  file(READ "${FAXCRIER_SOURCE_DIR}/contrib/debian/faxcrier.lintian-overrides" override_text)
  if(NOT CPACK_FAXCRIER_CXX_COMPILER_ID STREQUAL "GNU")
    string(REGEX REPLACE "faxcrier: spelling-error-in-binary nott not [^\n]*\n" "" override_text "${override_text}")
  endif()
  file(WRITE "${overrides}/faxcrier" "${override_text}")
  file(CHMOD "${overrides}/faxcrier" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  foreach(dir "${root}/share/lintian" "${overrides}")
    file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  execute_process(COMMAND "${FAXCRIER_OBJCOPY}" --remove-section=.comment "${root}/bin/faxcrier"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objcopy --remove-section=.comment ${root}/bin/faxcrier failed")
  endif()
  foreach(file "${docdir}/changelog.Debian" "${manpage}")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip -9n ${file} failed")
    endif()
    file(CHMOD "${file}.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  return()
endif()

set(FAXCRIER_PACKAGE_MAINTAINER "FaxCrier team <faxcrier@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME faxcrier)
set(CPACK_PACKAGE_VENDOR "FaxCrier team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FAXCRIER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "announce faxes received by ZFAX to a FidoNet mailer")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FAXCRIER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"FaxCrier runs after the DOS fax software ZFAX has received a fax on a
FidoNet system. It reads ZFAX's configuration and receive log, finds the
fax file, writes a twelve-line report, adds the fax to the inbound history
and the last-caller record of the mailer (FrontDoor or InterMail), and
writes a FidoNet netmail (*.MSG) to the sysop with the fax attached.

The Linux program runs against the DOS system's files, which it finds
through a drive map like the one of a DOS emulator. The DOS program
FAXCRIER.EXE, built from the same sources, is shipped beside it for the
mailer's batch file inside the emulator or on a DOS PC.")

find_program(FAXCRIER_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(FAXCRIER_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

# The maintainer scripts let systemd find the units (daemon-reload) and
# enable and start nothing; removing the package stops the fax lines'
# units and disables them (prerm, postrm).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/contrib/debian/postinst ${PROJECT_SOURCE_DIR}/contrib/debian/prerm
    ${PROJECT_SOURCE_DIR}/contrib/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The pre-build script runs in CPack, where only CPACK_* settings are
# known: it gets the source directory and objcopy through them.
set(CPACK_FAXCRIER_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_FAXCRIER_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_FAXCRIER_CXX_COMPILER_ID ${CMAKE_CXX_COMPILER_ID})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
include(CPack)

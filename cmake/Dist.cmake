# `make dist`: the DOS release archive, build/FCRIERnn.ZIP, for the sysop
# who has DOS only: FAXCRIER.EXE, the manual as FAXCRIER.TXT (made from
# docs/faxcrier.1), FILE_ID.DIZ, the FrontDoor and InterMail batch files
# with LEVEL254.COM, WHATSNEW.TXT and the licence (cmake/make_dist.sh packs
# it). It is built with the DOS program, and the package ships it beside
# FAXCRIER.EXE. Without the DOS toolchain there is nothing to pack: the
# target says so.

# The 8.3 name carries the version's digits: 0.55 gives FCRIER55.ZIP.
string(REPLACE "." "" faxcrier_dist_digits "${PROJECT_VERSION}")
string(REGEX REPLACE "^0+([0-9])" "\\1" faxcrier_dist_digits "${faxcrier_dist_digits}")
string(LENGTH "${faxcrier_dist_digits}" digits_length)
math(EXPR stem_length "8 - ${digits_length}")
string(SUBSTRING "FCRIER" 0 ${stem_length} faxcrier_dist_stem)
set(FAXCRIER_DIST_ZIP "${PROJECT_BINARY_DIR}/${faxcrier_dist_stem}${faxcrier_dist_digits}.ZIP")

if(FAXCRIER_DOS_BUILT)
  set(level254_source ${PROJECT_SOURCE_DIR}/contrib/dos/level254.S)
  set(level254 ${PROJECT_BINARY_DIR}/dist/LEVEL254.COM)
  add_custom_command(
    OUTPUT ${level254}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dist
    COMMAND ${FAXCRIER_DOS_CLANG_C} -c -m32 -o ${PROJECT_BINARY_DIR}/dist/level254.o ${level254_source}
    COMMAND ${FAXCRIER_DOS_LLD} -m elf_i386 -Ttext=0x100 --oformat=binary -e _start
            -o ${level254} ${PROJECT_BINARY_DIR}/dist/level254.o
    DEPENDS ${level254_source}
    COMMENT "Assembling LEVEL254.COM")
  # The whole command, which the archive's check runs once more to see
  # that a second build gives the same bytes.
  set(FAXCRIER_DIST_COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/make_dist.sh ${PROJECT_SOURCE_DIR}
      ${FAXCRIER_DOS_EXE} ${level254} $<TARGET_FILE:dos_text> ${PROJECT_VERSION}
      "${FAXCRIER_PACKAGE_CHANGELOG_DATE}")
  # Packed at every build (it takes a moment); the archive is replaced only
  # when its bytes change.
  add_custom_target(dist ALL
    COMMAND ${FAXCRIER_DIST_COMMAND} ${FAXCRIER_DIST_ZIP}
    DEPENDS ${level254} dos_text
    BYPRODUCTS ${FAXCRIER_DIST_ZIP}
    VERBATIM)
  add_dependencies(dist faxcrier_dos)
  install(FILES ${FAXCRIER_DIST_ZIP} DESTINATION ${CMAKE_INSTALL_DATADIR}/faxcrier/dos OPTIONAL)
else()
  set(FAXCRIER_DIST_COMMAND "")
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "The DOS release archive is not built: FAXCRIER.EXE is not (see above)"
    VERBATIM)
endif()

# The DOS program, build/dos/FAXCRIER.EXE, is built beside the Linux
# program wherever its toolchain is installed (clang, ld.lld, objcopy and
# the 32-bit libstdc++ headers of g++-multilib); elsewhere one line says
# why not. FAXCRIER_DOS=OFF leaves it out; FAXCRIER_DOS=REQUIRED fails
# the configuration when the toolchain is missing.
set(FAXCRIER_DOS AUTO CACHE STRING "Build the DOS program FAXCRIER.EXE (AUTO, ON/REQUIRED, OFF)")

set(FAXCRIER_DOS_EXE "${PROJECT_BINARY_DIR}/dos/FAXCRIER.EXE")
set(FAXCRIER_DOS_BUILT OFF)
if(NOT FAXCRIER_DOS STREQUAL "OFF")
  find_program(FAXCRIER_DOS_CLANG NAMES clang++)
  find_program(FAXCRIER_DOS_CLANG_C NAMES clang)
  find_program(FAXCRIER_DOS_LLD NAMES ld.lld)
  find_program(FAXCRIER_DOS_OBJCOPY NAMES objcopy llvm-objcopy)
  set(missing "")
  set(name_CLANG clang++)
  set(name_CLANG_C clang)
  set(name_LLD ld.lld)
  set(name_OBJCOPY objcopy)
  foreach(tool CLANG CLANG_C LLD OBJCOPY)
    if(NOT FAXCRIER_DOS_${tool} OR NOT EXISTS "${FAXCRIER_DOS_${tool}}")
      list(APPEND missing ${name_${tool}})
    endif()
  endforeach()
  if(NOT missing)
    # The 32-bit libstdc++ headers: a freestanding i386 compile of <string>.
    set(probe "${PROJECT_BINARY_DIR}/CMakeFiles/dos_probe.cc")
    file(WRITE "${probe}" "#include <string>\n#include <vector>\nint f(std::string s) { return int(s.size()); }\n")
    execute_process(COMMAND ${FAXCRIER_DOS_CLANG} -std=c++20 -m32 -ffreestanding -fno-exceptions
                            -c "${probe}" -o "${probe}.o"
                    RESULT_VARIABLE probe_rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT probe_rc EQUAL 0)
      list(APPEND missing "32-bit libstdc++ headers")
    endif()
  endif()
  if(missing)
    list(JOIN missing ", " missing_text)
    set(why "FAXCRIER.EXE (the DOS program) is not built: ${missing_text} missing; install clang, lld and g++-multilib")
    if(FAXCRIER_DOS STREQUAL "ON" OR FAXCRIER_DOS STREQUAL "REQUIRED")
      message(FATAL_ERROR "${why}")
    endif()
    message(STATUS "${why}")
    add_custom_target(faxcrier_dos_missing ALL COMMAND ${CMAKE_COMMAND} -E true COMMENT "${why}")
    # `make dos` asks for this target: it says what is missing and fails.
    add_custom_target(faxcrier_dos
      COMMAND ${CMAKE_COMMAND} -E echo "${why}"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
  else()
    include(ExternalProject)
    ExternalProject_Add(faxcrier_dos
      SOURCE_DIR "${PROJECT_SOURCE_DIR}/src/platform/dos"
      BINARY_DIR "${PROJECT_BINARY_DIR}/dos"
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${FAXCRIER_DOS_CLANG} -DCMAKE_ASM_COMPILER=${FAXCRIER_DOS_CLANG_C}
                 -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DCMAKE_BUILD_TYPE=Release
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS "${FAXCRIER_DOS_EXE}")
    set(FAXCRIER_DOS_BUILT ON)
    # The package ships it for the sysop to copy onto the emulator's drive.
    include(GNUInstallDirs)
    install(FILES "${FAXCRIER_DOS_EXE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/faxcrier/dos)
  endif()
endif()

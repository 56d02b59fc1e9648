# The sources both programs compile, listed once: the Linux build
# (src/CMakeLists.txt) makes a library of each subsystem, the DOS build
# (src/platform/dos/CMakeLists.txt) compiles them all into FAXCRIER.EXE.
# Each build adds its own platform room and its own entry.

# The subsystems above the platform, each a folder of src.
set(FAXCRIER_SUBSYSTEMS driver support faxdata mailer netmail)

# Sets `var` to the sources of the subsystem folders named after it,
# below the source folder `src`.
function(faxcrier_subsystem_sources var src)
  set(globs "")
  foreach(folder ${ARGN})
    list(APPEND globs ${src}/${folder}/*.cc)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# Sets `var` to the platform's shared sources (src/platform/*.cc: DOS
# paths, wildcards, the run-end core), which lie under every room.
function(faxcrier_shared_platform_sources var src)
  file(GLOB sources CONFIGURE_DEPENDS ${src}/platform/*.cc)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

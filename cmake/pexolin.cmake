# Functions the folders share: the manual pages' install, hardening, the
# Windows resources, a companion program, and the header-only form of nlohmann-json and fmt for the
# toolchains that have neither (emscripten, mingw-w64).

# Installs doc/PAGE.1: as it is under man/man1, or on Windows as plain text
# beside the programs (there is no man/ to look in).
function(pexolin_install_manual page)
  set(source ${PROJECT_SOURCE_DIR}/doc/${page}.1)
  if(WIN32)
    # Plain text, worded for Windows where it differs.
    set(sed_script ${PROJECT_SOURCE_DIR}/packaging/windows/manual.sed)
    set(text ${PROJECT_BINARY_DIR}/${page}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND ${PEXOLIN_GROFF} -t -man -Tascii -P-cbou ${source}
              | ${PEXOLIN_SED} -f ${sed_script} > ${text}
      DEPENDS ${source} ${sed_script} VERBATIM)
    add_custom_target(${page}_manual ALL DEPENDS ${text})
    install(FILES ${text} DESTINATION .)
  else()
    set(packed ${PROJECT_BINARY_DIR}/${page}.1.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND gzip -9n -c ${source} > ${packed}
      DEPENDS ${source} VERBATIM)
    add_custom_target(${page}_manual ALL DEPENDS ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

# nlohmann_json::nlohmann_json and fmt::fmt as header-only targets over the
# build machine's /usr/include/nlohmann and /usr/include/fmt, seen through a
# folder of their own (not all of /usr/include, which holds the build
# machine's C library). Extra arguments are compile definitions for fmt.
function(pexolin_header_only_libraries)
  set(folder ${PROJECT_BINARY_DIR}/header-only)
  file(MAKE_DIRECTORY ${folder})
  foreach(dir nlohmann fmt)
    if(NOT EXISTS /usr/include/${dir})
      message(FATAL_ERROR "/usr/include/${dir} is missing: install nlohmann-json3-dev and libfmt-dev")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${folder}/${dir} SYMBOLIC)
  endforeach()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${folder})
  add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
  target_include_directories(fmt::fmt SYSTEM INTERFACE ${folder})
  target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1 ${ARGN})
endfunction()

# Debian's hardening flags on TARGET, where PEXOLIN_HARDEN is on.
function(pexolin_harden target)
  if(PEXOLIN_HARDEN)
    target_compile_definitions(${target} PRIVATE _FORTIFY_SOURCE=2)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
    endif()
  endif()
endfunction()

# On Windows, the program TARGET's manifest (long paths, UTF-8 as its code
# page) and its version resource from the project's version, by windres.
function(pexolin_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  set(PEXOLIN_PROGRAM ${target})
  set(PEXOLIN_DESCRIPTION "${description}")
  set(quad ${PROJECT_VERSION_MAJOR})
  foreach(part MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND quad 0)
    else()
      list(APPEND quad ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN quad "." PEXOLIN_VERSION_QUAD)
  list(JOIN quad "," PEXOLIN_VERSION_COMMAS)
  set(resources ${PROJECT_BINARY_DIR}/resources)
  set(PEXOLIN_MANIFEST ${resources}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pexolin.manifest ${PEXOLIN_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${resources}/${target}.rc
                 @ONLY)
  target_sources(${target} PRIVATE ${resources}/${target}.rc)
endfunction()

# A companion program NAME from main.cpp (and the further sources given) in
# the calling folder over LIBRARY:
# built, told its version, hardened, given its Windows resources, and
# installed with its manual page.
function(pexolin_companion name library description)
  add_executable(${name} main.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE ${library})
  target_compile_definitions(${name} PRIVATE PEXOLIN_VERSION="${PROJECT_VERSION}")
  pexolin_harden(${library})
  pexolin_harden(${name})
  pexolin_windows_resources(${name} "${description}")
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  pexolin_install_manual(${name})
endfunction()

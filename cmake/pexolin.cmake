# Functions the folders share: the manual pages' install, a companion
# program, and the header-only form of nlohmann-json and fmt for the
# toolchains that have neither (emscripten, mingw-w64).

# Installs doc/PAGE.1: as it is under man/man1, or on Windows as plain text
# beside the programs (there is no man/ to look in).
function(pexolin_install_manual page)
  set(source ${PROJECT_SOURCE_DIR}/doc/${page}.1)
  if(WIN32)
    set(text ${PROJECT_BINARY_DIR}/${page}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND ${PEXOLIN_GROFF} -t -man -Tascii -P-cbou ${source} > ${text}
      DEPENDS ${source} VERBATIM)
    add_custom_target(${page}_manual ALL DEPENDS ${text})
    install(FILES ${text} DESTINATION .)
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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

# A companion program NAME from main.cpp in the calling folder over LIBRARY:
# built, told its version, and installed with its manual page.
function(pexolin_companion name library)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${library})
  target_compile_definitions(${name} PRIVATE PEXOLIN_VERSION="${PROJECT_VERSION}")
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  pexolin_install_manual(${name})
endfunction()

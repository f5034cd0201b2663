# Packages, made by `cpack` in the build folder (README, "Packages"): in a
# windows build the zip, in a package build two .deb files for Debian 12,
# `pexolin` (the programs) and `python3-pexolin` (the module).
set(PEXOLIN_MAINTAINER "pexolin developers <pexolin@users.noreply.github.com>")
set(PEXOLIN_HOMEPAGE "https://github.com/pexolin/pexolin")
set(CPACK_PACKAGE_NAME pexolin)
set(CPACK_PACKAGE_VENDOR "pexolin developers")
set(CPACK_PACKAGE_CONTACT "${PEXOLIN_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PEXOLIN_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "least-cost selection of node pairs that connects a network, and its companions")
  # README.txt in CR LF, for Notepad; the licence and the examples beside it.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/README.txt
                 ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES LICENSE ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
  install(DIRECTORY examples DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME pexolin-${PROJECT_VERSION}-windows-x64)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PEXOLIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PEXOLIN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs and the module link (libfmt9, libstdc++6,
# libc6), by dpkg-shlibdeps; the module's Python and the programs by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(pexolin_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME pexolin)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
# Each description's first line is its summary.
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "least-cost selection of node pairs that connects a network
pexolin reads a network from the file 8-pexo~1.in in the current directory
and writes, to pexolin.out, the least total cost of a set of node pairs that
connects it, or stops with a numbered error that names where it stopped.
This package also holds pexolin-explain, which says why a file stops or what
its answer is made of (as text, JSON or a Graphviz drawing), and
pexolin-batch, which solves many files at once on every core. Examples and
the JSON schemas of both companions are in /usr/share/doc/pexolin.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-pexolin)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "pexolin (= ${pexolin_deb_version}), ${PEXOLIN_PYTHON_DEPENDS}")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/deb/postinst ${CMAKE_CURRENT_LIST_DIR}/deb/prerm)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "pexolin's engine from Python 3
The module pexolin solves input files, or their bytes, as pexolin would and
gives the outcome (answer or stop) as Python objects; it explains a file as
pexolin-explain does, solves many on threads, and runs pexolin-batch's work
as python3 -m pexolin. Its pexolin.dask part runs a batch on a Dask cluster
when python3-distributed is installed.")
set(CPACK_COMPONENTS_ALL programs)
if(TARGET _pexolin)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()

# Each package's doc folder: the licence in Debian's copyright format, made
# from LICENSE, and a Debian changelog, both as Debian policy wants them.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^[^\n]*\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" licence_terms "${licence}")
set(licence_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" licence_terms "${licence_terms}")
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms " ${licence_terms}")
set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pexolin
Upstream-Contact: ${PEXOLIN_MAINTAINER}
Source: ${PEXOLIN_HOMEPAGE}

Files: *
Copyright: ${licence_holder}
License: Expat
${licence_terms}
")
set(PEXOLIN_DEB_VERSION ${pexolin_deb_version})
foreach(component programs python)
  string(TOUPPER ${component} upper)
  set(PACKAGE ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/deb-doc/${PACKAGE})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/copyright "${copyright}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${dir}/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${dir}/changelog.Debian.gz
    COMMAND gzip -9nkf ${dir}/changelog.Debian
    DEPENDS ${dir}/changelog.Debian VERBATIM)
  add_custom_target(${PACKAGE}_changelog ALL DEPENDS ${dir}/changelog.Debian.gz)
  install(FILES ${dir}/copyright ${dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PACKAGE} COMPONENT ${component})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/${PACKAGE}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PACKAGE}
          COMPONENT ${component})
endforeach()
install(FILES README.md doc/pexolin-explain.schema.json doc/pexolin-batch.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples DESTINATION ${CMAKE_INSTALL_DOCDIR})
# README's guides and their figures, where its links look for them.
file(GLOB guides ${PROJECT_SOURCE_DIR}/doc/*.md ${PROJECT_SOURCE_DIR}/doc/*.svg
     ${PROJECT_SOURCE_DIR}/doc/*.png)
install(FILES ${guides} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
include(CPack)

# The reference manual (target docs, when Doxygen and Perl are found): HTML under
# <build>/docs/html and section-3 man pages under <build>/docs/man/man3, installed to
# share/doc/vexa/html and share/man/man3 when they have been built.
find_package(Doxygen QUIET)
find_package(Perl QUIET)
if(NOT DOXYGEN_FOUND OR NOT PERL_FOUND)
  return()
endif()

set(VEXA_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${VEXA_DOCS_DIR}/Doxyfile @ONLY)

# The chapters show some sections of the README as they stand there (set-up, linking,
# process-wide effects, limits), so that the two never drift apart: each section lies
# between two lines "<!-- [name] -->" and is written to <build>/docs/readme/<name>.md,
# which a chapter includes. Configuring again whenever the README changes keeps them
# current.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md vexa_readme)
foreach(section setup using process-wide-effects limits)
  set(marker "<!-- [${section}] -->\n")
  string(FIND "${vexa_readme}" "${marker}" begin)
  string(LENGTH "${marker}" marker_length)
  math(EXPR begin "${begin} + ${marker_length}")
  string(SUBSTRING "${vexa_readme}" ${begin} -1 rest)
  string(FIND "${rest}" "${marker}" end)
  if(begin LESS marker_length OR end LESS 0)
    message(FATAL_ERROR "README.md: section ${section} is not marked by two lines ${marker}")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} text)
  file(WRITE ${VEXA_DOCS_DIR}/readme/${section}.md "\n${text}")
endforeach()

# Always rebuilt when asked for, into fresh directories, so that no page of a routine
# that left the header stays behind.
add_custom_target(docs
                  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VEXA_DOCS_DIR}/html ${VEXA_DOCS_DIR}/man
                  COMMAND Doxygen::doxygen ${VEXA_DOCS_DIR}/Doxyfile
                  # The complex types' members get no man pages of their own: names as short
                  # as re and im would stand for far more than them in man3.
                  COMMAND ${CMAKE_COMMAND} -E rm -f ${VEXA_DOCS_DIR}/man/man3/re.3 ${VEXA_DOCS_DIR}/man/man3/im.3
                  # Lines troff would take for control lines, and backslashes in code blocks,
                  # escaped (see the script).
                  COMMAND ${PERL_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/fix-man-pages.pl ${VEXA_DOCS_DIR}/man/man3
                  WORKING_DIRECTORY ${VEXA_DOCS_DIR}
                  COMMENT "Building the reference manual (HTML and man pages)"
                  VERBATIM)

install(DIRECTORY ${VEXA_DOCS_DIR}/html/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vexa/html OPTIONAL)
install(DIRECTORY ${VEXA_DOCS_DIR}/man/man3/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 OPTIONAL)

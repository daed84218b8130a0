# What `cmake --install` puts under the prefix, and so what the Debian
# package holds: the programs, one manual page each, the manual and the
# example data, the copyright file and the changelog.  Nothing else: the
# libraries and tests stay in the build tree.
install(TARGETS ${PREDSEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, compressed, each naming the documentation folder of the
# prefix it is installed under (known only when installing: --prefix).
file(GLOB PREDSEL_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
install(CODE "
  set(PREDSEL_MAN_PAGES \"${PREDSEL_MAN_PAGES}\")
  set(PREDSEL_MAN_DIR \"${CMAKE_INSTALL_MANDIR}/man1\")
  set(PREDSEL_DOC_DIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(PREDSEL_WORK_DIR \"${PROJECT_BINARY_DIR}/man-pages\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_man_pages.cmake\")
")

# The manual by reader, and what its examples run on, in share/doc/predsel
# laid out as in the tree, so that the pages' links hold.
file(GLOB PREDSEL_MANUAL_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PREDSEL_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The licence as Debian's machine-readable copyright file, and the changelog
# of a native package, compressed as Debian wants it (gzip -9n: no name, no
# time, so the same bytes on every build).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE PREDSEL_LICENSE)
string(FIND "${PREDSEL_LICENSE}" "Permission is hereby granted" PREDSEL_LICENSE_START)
string(SUBSTRING "${PREDSEL_LICENSE}" ${PREDSEL_LICENSE_START} -1 PREDSEL_LICENSE)
string(STRIP "${PREDSEL_LICENSE}" PREDSEL_LICENSE)
string(REGEX REPLACE "\n\n" "\n.\n" PREDSEL_LICENSE "${PREDSEL_LICENSE}")
string(REPLACE "\n" "\n " PREDSEL_LICENSE_TEXT " ${PREDSEL_LICENSE}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(CODE "
  execute_process(COMMAND gzip -9n -c \"${PROJECT_BINARY_DIR}/debian/changelog\"
                  OUTPUT_FILE \"${PROJECT_BINARY_DIR}/debian/changelog.gz\" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"gzip failed on the changelog\")
  endif()
")
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installs the manual pages, run by `cmake --install` (and by CPack): each
# page of docs/man with the documentation folder it names made that of the
# prefix installed to, compressed with gzip -9n into share/man/man1.
#   PREDSEL_MAN_PAGES  the pages
#   PREDSEL_MAN_DIR    their folder below the prefix
#   PREDSEL_DOC_DIR    the documentation folder below the prefix
#   PREDSEL_WORK_DIR   a folder of the build tree for the pages as installed
set(doc_dir "${CMAKE_INSTALL_PREFIX}/${PREDSEL_DOC_DIR}")
set(man_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PREDSEL_MAN_DIR}")
file(MAKE_DIRECTORY "${PREDSEL_WORK_DIR}" "${man_dir}")
foreach(page IN LISTS PREDSEL_MAN_PAGES)
  get_filename_component(name "${page}" NAME)
  file(READ "${page}" text)
  string(REPLACE "/usr/share/doc/predsel" "${doc_dir}" text "${text}")
  file(WRITE "${PREDSEL_WORK_DIR}/${name}" "${text}")
  set(installed "${man_dir}/${name}.gz")
  message(STATUS "Installing: ${installed}")
  execute_process(COMMAND gzip -9n -c "${PREDSEL_WORK_DIR}/${name}" OUTPUT_FILE "${installed}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${name}")
  endif()
  file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
endforeach()

# `cpack -G DEB` in a build tree: the Debian package predsel of what the
# install rules install, under /usr.  Its dependencies on shared libraries
# come from dpkg-shlibdeps (dpkg-dev), so a program that links one more
# library declares it without a change here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME predsel)
set(CPACK_PACKAGE_VENDOR "The predsel project")
set(CPACK_PACKAGE_CONTACT "${PREDSEL_MAINTAINERS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "choosing predictor variables for discriminant analysis")
# The extended description in lines of at most 80 characters, as Debian's
# tools show it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Console programs that rank subsets of measured variables by how well they\n"
    "separate groups of subjects: hitrankr (two groups, leave-one-out hit rate),\n"
    "lambdsel (best subsets by Wilks' lambda) and allusets (the U ratio of every\n"
    "subset), and predsel, the same three searches on delimited text with names,\n"
    "on every core, with CSV and JSON output.  With manual pages, the manual and\n"
    "example data.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A module PLplot loads when predsel draws a PNG picture, which
# dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "plplot-driver-cairo")
# Built with the Python module, the package ships it too: one package for
# the programs and the module, which share their engines and their manual.
# The extension is built for one version of the interpreter.
if(PREDSEL_PYTHON)
  set(PREDSEL_PYTHON_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter the module is built for")
  set(Python3_EXECUTABLE ${PREDSEL_PYTHON_EXECUTABLE})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  math(EXPR PREDSEL_PYTHON_NEXT "${Python3_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), "
         "python3 (<< ${Python3_VERSION_MAJOR}.${PREDSEL_PYTHON_NEXT}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas")
endif()
include(CPack)

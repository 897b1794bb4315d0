# The Debian package of salvadoc-repair, made by CPack from the native build:
#
#   cmake --build --preset native --target package
#
# writes build/native/salvadoc-repair_<version>_<arch>.deb. Only the install
# component "tool" goes in (the binary, stripped, its man page, the README
# and the copyright file; see cli/CMakeLists.txt), none of the tests and
# benchmarks the build also makes.
if(WIN32)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};tool;/")
set(CPACK_PACKAGE_NAME salvadoc-repair)
set(CPACK_PACKAGE_VERSION ${SALVADOC_RELEASE_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelvaro Software")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repair the header of damaged Word .doc files")
set(CPACK_PACKAGE_DESCRIPTION
"salvadoc-repair rebuilds the compound-file header of damaged Word
documents (.doc) from the file's own structure: its allocation
tables, directory and mini stream, found by their content. The damaged file
is never written: a repaired copy is saved beside it, under a name of its
own, and is read back as a strict reader would before it is called repaired.
With --check it only says whether each file opens as it is.
.
It is the command-line tool of Salvadoc, the Windows program that repairs
Word documents.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvaro <salvadoc@example.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.example.com/salvadoc/")
# Depends from the libraries the binary links (dpkg-shlibdeps, in dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build keeps its debug information; the package does not.
set(CPACK_STRIP_FILES ON)
include(CPack)

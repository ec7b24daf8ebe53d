# Debian package of the libraries, their headers, CMake package and pkg-config
# file, the initdat host, its man page and its bash completion:
#   cpack -G DEB --config BUILD/CPackConfig.cmake
# The package is "initdat" for a Qt 5 build and "initdat-qt6" for a Qt 6 build;
# dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${INITDAT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "initdat developers")
set(CPACK_PACKAGE_CONTACT "initdat developers <initdat@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "initial-data compiler for PLC projects (libraries, headers, command-line host)")
set(CPACK_PACKAGE_DESCRIPTION
  "Checks the initial-data pages of a PLC project, compiles them into one block\n\
and decompiles such a block back into pages. Holds the libraries\n\
libinitdatblk${INITDAT_QT_SUFFIX} and libprjservices${INITDAT_QT_SUFFIX} (built with ${INITDAT_QT} ${INITDAT_QT_VERSION}),\n\
their headers, CMake package and pkg-config file, and the initdat command\n\
with its man page and bash completion.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The host links the package's own libraries: dpkg-shlibdeps finds them here
# rather than asking for another package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# A shlibs file and the ldconfig trigger for the two shared libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Building a host against the headers, the CMake package or the pkg-config
# file needs Qt's development files; running initdat does not.
if(INITDAT_QT_SUFFIX)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-base-dev)
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qtbase5-dev)
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, pkg-config, cmake")
if(INITDAT_QT_SUFFIX)
  # The same initdat command, man page and completion as the Qt 5 package.
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS initdat)
else()
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS initdat-qt6)
endif()
set(CPACK_STRIP_FILES OFF)
include(CPack)

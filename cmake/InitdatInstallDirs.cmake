# Installation directories. On a multiarch system (Debian and its
# derivatives) the libraries, the CMake package and the pkg-config file go to
# lib/<multiarch tuple>, whatever the prefix, as the Debian packages need; a
# CMAKE_INSTALL_LIBDIR given on the command line still wins.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CMAKE_INSTALL_LIBDIR)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

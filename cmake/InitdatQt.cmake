# Picks the Qt that the libraries, the host and the tests build against.
#
#   INITDAT_QT_MAJOR=5   Qt 5.15 (the default when it is installed)
#   INITDAT_QT_MAJOR=6   Qt 6
#   INITDAT_QT_MAJOR=""  Qt 5.15 when found, else Qt 6
#
# Sets INITDAT_QT (Qt5 or Qt6) for target names such as ${INITDAT_QT}::Core,
# and INITDAT_QT_SUFFIX: empty for Qt 5, "-qt6" for Qt 6. The suffix goes
# into every installed name that would otherwise collide (library files, the
# CMake package, the pkg-config file, the Debian package), so that a Qt 5 and
# a Qt 6 build can be installed side by side.
set(INITDAT_QT_MAJOR "" CACHE STRING "Qt major version to build against: 5, 6, or empty for Qt 5 when found")
set_property(CACHE INITDAT_QT_MAJOR PROPERTY STRINGS "" 5 6)

if(INITDAT_QT_MAJOR STREQUAL "")
  find_package(Qt5 5.15 QUIET COMPONENTS Core)
  if(Qt5_FOUND)
    set(_initdat_qt_major 5)
  else()
    set(_initdat_qt_major 6)
  endif()
elseif(INITDAT_QT_MAJOR MATCHES "^[56]$")
  set(_initdat_qt_major ${INITDAT_QT_MAJOR})
else()
  message(FATAL_ERROR "INITDAT_QT_MAJOR must be 5, 6 or empty, not '${INITDAT_QT_MAJOR}'")
endif()

if(_initdat_qt_major EQUAL 5)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
  set(INITDAT_QT Qt5)
  set(INITDAT_QT_MIN_VERSION 5.15)
  set(INITDAT_QT_SUFFIX "")
else()
  find_package(Qt6 6.2 REQUIRED COMPONENTS Core)
  set(INITDAT_QT Qt6)
  set(INITDAT_QT_MIN_VERSION 6.2)
  set(INITDAT_QT_SUFFIX "-qt6")
endif()
set(INITDAT_QT_VERSION ${${INITDAT_QT}Core_VERSION})
set(INITDAT_QT_VERSION_MAJOR ${_initdat_qt_major})
set(INITDAT_PACKAGE_NAME initdat${INITDAT_QT_SUFFIX})
message(STATUS "initdat builds against ${INITDAT_QT} ${INITDAT_QT_VERSION}")

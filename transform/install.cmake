# Install rules of the library: the header, the shared library, a CMake
# package (find_package(Velkor) gives Velkor::Velkor) with its version file,
# and the pkg-config file velkor.pc, under the GNUInstallDirs folders of the
# prefix.  Both package files find the prefix from where they are, so an
# installed tree still works after it is moved or unzipped elsewhere.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELKOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velkor)

# The ABI follows the major version: libVelkor.so.0 for every 0.x release.
set_target_properties(Velkor PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  PUBLIC_HEADER ${CMAKE_CURRENT_SOURCE_DIR}/include/velkor.h)

install(TARGETS Velkor EXPORT VelkorTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
          NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The module-definition file, and from mingw-w64 the MSVC import library,
# beside the import library the build made.
if(WIN32)
  install(FILES ${VELKOR_DEF} ${VELKOR_MSVC_IMPLIB}
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()

install(EXPORT VelkorTargets NAMESPACE Velkor::
  DESTINATION ${VELKOR_CMAKE_DIR} COMPONENT development)

configure_package_config_file(
  ${CMAKE_CURRENT_SOURCE_DIR}/cmake/VelkorConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelkorConfig.cmake
  INSTALL_DESTINATION ${VELKOR_CMAKE_DIR})
# The library's ABI changes only with the major version (its SOVERSION).
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/VelkorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/VelkorConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/VelkorConfigVersion.cmake
  DESTINATION ${VELKOR_CMAKE_DIR} COMPONENT development)

# velkor.pc names the prefix relative to its own folder (${pcfiledir}).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VELKOR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(VELKOR_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(VELKOR_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(VELKOR_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/velkor.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/velkor.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velkor.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# Installs into a scratch prefix, moves it, and builds and runs a C and a C++
# program against it through find_package and through pkg-config.
if(VELKOR_TESTS AND NOT CMAKE_CROSSCOMPILING AND UNIX)
  add_test(NAME velkor_install_and_consume
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/consume/run.sh
            ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/consume
            ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${PROJECT_VERSION})
  # The consumers are built with this build's flags: a library built with
  # sanitizers links only into programs built with them.
  set_tests_properties(velkor_install_and_consume PROPERTIES ENVIRONMENT
    "CONSUME_CFLAGS=${CMAKE_C_FLAGS};CONSUME_CXXFLAGS=${CMAKE_CXX_FLAGS};CONSUME_LDFLAGS=${CMAKE_EXE_LINKER_FLAGS}")
endif()

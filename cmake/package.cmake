# What a release holds beyond the library's own install rules: viewer.exe
# beside Velkor.dll in the Windows build, the examples, and the CPack setup.
# In the Windows cross build `cpack` (or the `package` target) makes a zip
# that unzips into a folder ready to run:
#   bin/viewer.exe bin/Velkor.dll lib/libVelkor.dll.a include/velkor.h
#   examples/ (data files and the example programs), plus the CMake and
#   pkg-config package files of the library.
include(GNUInstallDirs)

if(TARGET viewer)
  install(TARGETS viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT viewer)
endif()

# On Windows the README and the examples sit at the top of the unzipped
# folder; elsewhere with the documentation.
if(WIN32)
  set(VELKOR_DOC_DIR .)
else()
  set(VELKOR_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()
# HACKING.md goes with it: the README links to it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/HACKING.md
  DESTINATION ${VELKOR_DOC_DIR} COMPONENT examples)
# The pages of docs/ the README links to, and its screenshot.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${VELKOR_DOC_DIR}/docs
  COMPONENT examples
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${VELKOR_DOC_DIR}/examples
  COMPONENT examples
  FILES_MATCHING PATTERN "*.dat" PATTERN "*.c" PATTERN "*.cpp")

# The zip is named Velkor-<version>-win64.zip and unzips into a folder of
# the same name.
set(CPACK_PACKAGE_NAME Velkor)
set(CPACK_PACKAGE_VENDOR "Velkor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Hartley-transform library and a viewer of signals and their spectra")
set(CPACK_GENERATOR ZIP)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

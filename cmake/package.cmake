# What a release holds beyond the library's own install rules: viewer.exe
# beside Velkor.dll in the Windows build, the examples, and the CPack setup.
# In the Windows cross build `cpack` (or the `package` target) makes a zip
# that unzips into a folder ready to run, and an installer of the same files:
#   bin/viewer.exe bin/Velkor.dll lib/libVelkor.dll.a lib/Velkor.lib
#   lib/Velkor.def include/velkor.h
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
set(CPACK_PACKAGE_VENDOR "${VELKOR_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Hartley-transform library and a viewer of signals and their spectra")
set(CPACK_GENERATOR ZIP)
# Beside it, where NSIS is to be had, the installer Velkor-<version>-win64.exe
# (cmake/nsis/NSIS.template.in): per user, into
# %LOCALAPPDATA%\Programs\Velkor, with the same files.
find_program(VELKOR_MAKENSIS makensis)
if(WIN32 AND VELKOR_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
  list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
  # One set of files for both, whatever component an install rule names.
  set(CPACK_MONOLITHIC_INSTALL ON)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Velkor)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Velkor)
  set(CPACK_NSIS_PACKAGE_NAME "Velkor ${PROJECT_VERSION}")
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  set(CPACK_VELKOR_ICON ${PROJECT_SOURCE_DIR}/viewer/win32/viewer.ico)
  set(CPACK_VELKOR_COPYRIGHT "${VELKOR_COPYRIGHT}")
  set(CPACK_VELKOR_SHORTCUT_NAME "Velkor viewer")
  set(CPACK_VELKOR_SHORTCUT_DESCRIPTION "Plots a data file of samples and its spectra")
  # The zip's top folder is not the installer's.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/nsis/per-generator.cmake)
endif()
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

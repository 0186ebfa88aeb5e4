# Read by CPack for each of its generators: the zip unzips into a folder
# named for the release, while the installer puts the same files straight
# into the folder the user chose.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()

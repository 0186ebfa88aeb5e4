# What a release says about itself: the maker and the copyright line, named
# once for the version resources and the packages, and the Windows version
# resource of a program or DLL, made from the project's version.
#   velkor_version_resource(TARGET DESCRIPTION)
string(TIMESTAMP VELKOR_YEAR "%Y" UTC)
set(VELKOR_VENDOR "Velkor developers")
set(VELKOR_COPYRIGHT "Copyright (C) ${VELKOR_YEAR} ${VELKOR_VENDOR}")

function(velkor_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VELKOR_RC_FILETYPE VFT_APP)
  else()
    set(VELKOR_RC_FILETYPE VFT_DLL)
  endif()
  set(VELKOR_RC_DESCRIPTION "${description}")
  set(VELKOR_RC_NAME ${target})
  # The file's name as the build gives it, prefix and suffix included.
  set(VELKOR_RC_FILE "$<TARGET_FILE_NAME:${target}>")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# The README's worked example, compiled and run as printed against an
# installed copy of this build.
if(VELKOR_TESTS AND NOT CMAKE_CROSSCOMPILING AND UNIX)
  add_test(NAME readme_example
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/readme-example.sh
            ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/readme-example)
  # Its cc is this build's C compiler with this build's flags (a library
  # built with sanitizers links only into programs built with them).
  set_tests_properties(readme_example PROPERTIES ENVIRONMENT
    "CC=${CMAKE_C_COMPILER};README_CFLAGS=${CMAKE_C_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
endif()

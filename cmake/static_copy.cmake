# velkor_static_copy(NAME OF TARGET [LINK LIBRARY...]): a static library of
# TARGET's sources, compiled with TARGET's include directories, definitions
# and options and with the vectoriser off where TARGET has it off
# (velkor_unvectorised), that
# links LIBRARY... where TARGET links its own dependencies.  For programs that
# need the objects linked into them: the allocation watcher wraps the malloc
# calls of linked objects only, the dump compares copies built at other
# optimisation levels, and the fuzz targets link instrumented copies.
# TARGET's definitions become public, so that a program built against a
# copy of the library does not import what the copy holds.
function(velkor_static_copy name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OF" "LINK")
  get_target_property(sources ${arg_OF} SOURCES)
  get_target_property(dir ${arg_OF} SOURCE_DIR)
  set(paths)
  foreach(s IN LISTS sources)
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} OUTPUT_VARIABLE p)
    list(APPEND paths ${p})
  endforeach()
  add_library(${name} STATIC ${paths})
  target_include_directories(${name} PUBLIC $<TARGET_PROPERTY:${arg_OF},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PUBLIC $<TARGET_PROPERTY:${arg_OF},COMPILE_DEFINITIONS>)
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${arg_OF},COMPILE_OPTIONS>)
  target_link_libraries(${name} PUBLIC ${arg_LINK})
  get_target_property(unvectorised ${arg_OF} VELKOR_UNVECTORISED)
  if(unvectorised)
    velkor_unvectorised(${name} ${unvectorised})
  endif()
endfunction()

# velkor_unvectorised(TARGET SOURCE...): TARGET's SOURCEs (absolute paths)
# compiled without GCC's vectoriser, in the directory that made TARGET, and
# recorded on TARGET, so that its static copies compile them so too.  Why the
# library needs it: transform/CMakeLists.txt.
function(velkor_unvectorised target)
  set_property(TARGET ${target} PROPERTY VELKOR_UNVECTORISED ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_OPTIONS -fno-tree-vectorize)
  endif()
endfunction()

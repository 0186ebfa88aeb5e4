# check_map.cmake - docs/architecture.md against the tree: every file of
# transform/src/ and below viewer/ (but CMakeLists.txt and the fuzz corpora)
# is named in the map of its folder, and every file a map names is there.
#   cmake -DROOT=<source folder> -P cmake/check_map.cmake
#
# A map is a table whose first header cell is a folder in backticks
# (`viewer/win32/`); the first cell of each of its rows names files of that
# folder in backticks, `name.h/.cpp` standing for name.h and name.cpp.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P check_map.cmake")
endif()
set(doc_name docs/architecture.md)
file(READ ${ROOT}/${doc_name} doc)

# One list element a line; first the characters that would split or join
# CMake list elements.
string(REPLACE ";" "," doc "${doc}")
string(REPLACE "[" "(" doc "${doc}")
string(REPLACE "]" ")" doc "${doc}")
string(REPLACE "\\" "/" doc "${doc}")
string(REPLACE "\n" ";" lines "${doc}")

set(folder "")
set(in_table FALSE)
set(named "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^\\|")
    set(in_table FALSE)
    set(folder "")
  elseif(NOT in_table)
    # A table's header: a map when it starts with a folder.
    set(in_table TRUE)
    if(line MATCHES "^\\| *`([^`]+/)` *\\|")
      set(folder "${CMAKE_MATCH_1}")
    endif()
  elseif(NOT folder STREQUAL "" AND NOT line MATCHES "^\\| *---" AND line MATCHES "^\\|([^|]*)\\|")
    string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
      string(REPLACE "`" "" name "${name}")
      if(name MATCHES "^(.+)\\.([A-Za-z0-9]+)/\\.([A-Za-z0-9]+)$")
        list(APPEND named "${folder}${CMAKE_MATCH_1}.${CMAKE_MATCH_2}"
             "${folder}${CMAKE_MATCH_1}.${CMAKE_MATCH_3}")
      else()
        list(APPEND named "${folder}${name}")
      endif()
    endforeach()
  endif()
endforeach()

file(GLOB_RECURSE tree RELATIVE ${ROOT} ${ROOT}/transform/src/* ${ROOT}/viewer/*)
list(FILTER tree EXCLUDE REGEX "(^|/)CMakeLists\\.txt$")
list(FILTER tree EXCLUDE REGEX "_corpus/")

set(faults 0)
foreach(file IN LISTS tree)
  if(NOT file IN_LIST named)
    message("${doc_name}: ${file} is not in the map of its folder")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
foreach(file IN LISTS named)
  if(NOT EXISTS ${ROOT}/${file} OR IS_DIRECTORY ${ROOT}/${file})
    message("${doc_name}: the map names ${file}, which is not in the tree")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
list(LENGTH named count)
if(count EQUAL 0)
  message(FATAL_ERROR "${doc_name}: no map found")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${doc_name}: ${faults} differences between the map and the tree")
endif()
message("${doc_name}: the map names all ${count} files")

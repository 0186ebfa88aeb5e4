# check_exports.cmake - fails unless the library at LIB exports exactly the
# names listed in velkor.map (EXPORT_MAP), and unless velkor.h (HEADER)
# declares exactly those names.  Run as
#   cmake -DNM=<nm> -DLIB=<libVelkor.so> -DEXPORT_MAP=<map> -DHEADER=<header>
#         -P check_exports.cmake
# for a shared library on ELF, or with -DOBJDUMP=<objdump> instead of NM
# for a Windows DLL (its export name table).

# The names of the export map, read as the Windows build reads them.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/exports.cmake)
velkor_map_exports("${EXPORT_MAP}" expected)
list(JOIN expected " " expected_text)

# Every routine the header declares for export: the lines that begin with
# VELKOR_API.
file(READ "${HEADER}" header_text)
string(REGEX MATCHALL "\nVELKOR_API[^(;]*[ *]([A-Za-z_][A-Za-z0-9_]*)\\(" declarations "${header_text}")
set(declared)
foreach(d IN LISTS declarations)
  string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)\\($" name "${d}")
  list(APPEND declared "${CMAKE_MATCH_1}")
endforeach()
list(SORT declared)
list(JOIN declared " " declared_text)
if(NOT declared STREQUAL expected)
  message(FATAL_ERROR "velkor.h and velkor.map differ\n  map:    ${expected_text}\n  header: ${declared_text}")
endif()

set(found)
if(DEFINED OBJDUMP)
  execute_process(COMMAND "${OBJDUMP}" -p "${LIB}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIB}")
  endif()
  # The rows of "[Ordinal/Name Pointer] Table": "\t[   0] name".
  string(REPLACE "\n" ";" lines "${listing}")
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^\t\\[ *[0-9]+\\] +([A-Za-z_][A-Za-z0-9_@]*)$")
      list(APPEND found "${CMAKE_MATCH_1}")
    elseif(in_table AND line STREQUAL "")
      set(in_table FALSE)
    endif()
  endforeach()
else()
  execute_process(COMMAND "${NM}" -D --defined-only "${LIB}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIB}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "<address> <type> <name>[@version]"
    if(line MATCHES "^[0-9a-fA-F]+ +[A-Za-z] +([^@ ]+)")
      list(APPEND found "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
list(SORT found)
list(REMOVE_DUPLICATES found)
list(JOIN found " " found_text)
message(STATUS "exported: ${found_text}")

if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols differ\n  want: ${expected_text}\n  got:  ${found_text}")
endif()

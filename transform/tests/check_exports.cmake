# check_exports.cmake - fails unless the shared library at LIB exports
# exactly the eleven routines of velkor.h.  Run as
#   cmake -DNM=<nm> -DLIB=<library> -P check_exports.cmake
set(expected argument argument_har dht fht furie furie_har furie_inv har norm_data spectr spectr_har)

execute_process(COMMAND "${NM}" -D --defined-only "${LIB}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}")
endif()

set(found)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "<address> <type> <name>[@version]"
  if(line MATCHES "^[0-9a-fA-F]+ +[A-Za-z] +([^@ ]+)")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT found)
list(REMOVE_DUPLICATES found)
list(JOIN found " " found_text)
message(STATUS "exported: ${found_text}")

if(NOT found STREQUAL expected)
  list(JOIN expected " " expected_text)
  message(FATAL_ERROR "exported symbols differ\n  want: ${expected_text}\n  got:  ${found_text}")
endif()

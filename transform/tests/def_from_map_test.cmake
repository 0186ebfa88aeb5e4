# def_from_map_test.cmake - the exported names read from export maps of
# each shape the linker takes, and the .def file made from them; a map that
# cannot be listed name by name is refused.  Run as
#   cmake -DWORK=<scratch folder> -P def_from_map_test.cmake
set(exports ${CMAKE_CURRENT_LIST_DIR}/../cmake/exports.cmake)
include(${exports})
file(MAKE_DIRECTORY ${WORK})
set(failures 0)

# case NAME MAP_TEXT WANT: WANT is the sorted names, or REFUSED.
function(case name text want)
  set(map ${WORK}/${name}.map)
  file(WRITE ${map} "${text}")
  # In a process of its own, since a refusal ends the script.
  execute_process(COMMAND ${CMAKE_COMMAND} -DMAP=${map} -P ${exports}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(STRIP "${out}" out)
  string(REPLACE "\n" ";" got "${out}")
  if(NOT rc EQUAL 0)
    set(got REFUSED)
  endif()
  if(NOT "${got}" STREQUAL "${want}")
    message(SEND_ERROR "${name}: got '${got}', want '${want}' ${err}")
  endif()
endfunction()

case(plain "{\n  global:\n    fht; dht;\n  local:\n    *;\n};\n" "dht;fht")
case(comments "/* head; */ {\n global: fht; /* not_this; */\n norm_data;\n local: *; };\n" "fht;norm_data")
case(one_line "{global:spectr;argument;local:*;};" "argument;spectr")
case(version_nodes "V1 { global: b; local: *; };\nV2 { global: c; a; } V1;\n" "a;b;c")
case(repeated "{ global: fht; fht; local: *; };" "fht")
case(no_local_part "{ global: har; };" "har")
case(pattern "{ global: velkor_*; local: *; };" REFUSED)
case(nothing_global "{ local: *; };" REFUSED)

# The .def file names the DLL and lists the names, one a line.
file(WRITE ${WORK}/def.map "{ global: fht; dht; local: *; };")
velkor_write_def(${WORK}/def.map Velkor.dll ${WORK}/Velkor.def)
file(STRINGS ${WORK}/Velkor.def lines)
list(FILTER lines EXCLUDE REGEX "^;")
set(want "LIBRARY \"Velkor.dll\";EXPORTS;    dht;    fht")
if(NOT "${lines}" STREQUAL "${want}")
  message(SEND_ERROR "Velkor.def: got '${lines}', want '${want}'")
endif()

# The library's exported names, read from its export map (velkor.map), the
# one list of them, so that whatever else lists exports is made from it.
#   velkor_map_exports(MAP OUT_VAR)       OUT_VAR: the names, sorted
#   velkor_write_def(MAP DLL_NAME DEF)    DEF: a module-definition file
# Every name of each "global:" part counts; a pattern cannot be listed
# name by name, so one is refused.
function(velkor_map_exports map out)
  file(READ "${map}" text)
  # Drop the comments.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  set(names)
  string(FIND "${text}" "global:" at)
  while(at GREATER -1)
    math(EXPR at "${at} + 7")
    string(SUBSTRING "${text}" ${at} -1 text)
    # The part ends at the next "local:" or closing brace.
    string(REGEX MATCH "^[^}]*" part "${text}")
    string(FIND "${part}" "local:" local_at)
    if(local_at GREATER -1)
      string(SUBSTRING "${part}" 0 ${local_at} part)
    endif()
    if(part MATCHES "[*?[]")
      message(FATAL_ERROR "${map}: a pattern among the exported names cannot go into a .def file")
    endif()
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" found "${part}")
    list(APPEND names ${found})
    string(FIND "${text}" "global:" at)
  endwhile()
  if(NOT names)
    message(FATAL_ERROR "${map}: no exported names")
  endif()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(velkor_write_def map dll def)
  velkor_map_exports("${map}" names)
  set(text "; ${dll}'s exports, made from velkor.map by the build: edit that file instead.\n")
  string(APPEND text "LIBRARY \"${dll}\"\nEXPORTS\n")
  foreach(name IN LISTS names)
    string(APPEND text "    ${name}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${def}" CONTENT "${text}" @ONLY)
endfunction()

# As a script, prints the names one a line:
#   cmake -DMAP=velkor.map -P exports.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED MAP)
  velkor_map_exports("${MAP}" names)
  list(JOIN names "\n" text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endif()

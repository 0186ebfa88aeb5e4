# peak_test.cmake - runs the peak example on a sine of known frequency and on
# malformed data files, which it must reject with exit status 1.  Run as
#   cmake -DPEAK=<peak> -DSINE=<sine.dat> -DWORK=<dir> -P peak_test.cmake
execute_process(COMMAND "${PEAK}" "${SINE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "peak 50 amplitude 0.5\n")
  message(FATAL_ERROR "sine: status ${rc}, output '${out}' ${err}")
endif()

set(bad_files
  "empty|"
  "no count|abc 1 2"
  "count of one|1 5"
  "negative count|-4 1 2 3 4"
  "too few samples|4 1 2 3"
  "sample not a number|4 1 2 x 4"
  "data after the samples|2 1 2 3")
foreach(entry IN LISTS bad_files)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 what)
  list(LENGTH parts len)
  set(text "")
  if(len GREATER 1)
    list(GET parts 1 text)
  endif()
  set(file "${WORK}/peak-bad.dat")
  file(WRITE "${file}" "${text}")
  execute_process(COMMAND "${PEAK}" "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "^peak: " OR NOT out STREQUAL "")
    message(FATAL_ERROR "${what}: status ${rc}, output '${out}', message '${err}'")
  endif()
  message(STATUS "${what}: ${err}")
endforeach()

execute_process(COMMAND "${PEAK}" "${WORK}/no-such-file.dat" RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "missing file: status ${rc}")
endif()

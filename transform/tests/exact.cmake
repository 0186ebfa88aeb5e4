# The bit-exactness tests: the optimised fht, its tables and dht against the
# plain transcriptions in reference.cpp, and the any-count fht's vector
# passes against its portable ones; and what the bits rest on that they
# cannot see: the table of kernels itself, and the prime path's primitive
# root.  They reach the library's internal routines (each kernel kind, the
# table builders), so they link its static copy.  That the results stay the
# same at other optimisation levels is the dump comparison's check
# (CMakeLists.txt), over the same cases.
add_executable(velkor_exact_tests
  ${CMAKE_CURRENT_LIST_DIR}/fht_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dht_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fht_any_kernel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fht_plan_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/primitive_root_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference.cpp)
target_link_libraries(velkor_exact_tests PRIVATE velkor_static velkor_internal GTest::gtest_main)
gtest_discover_tests(velkor_exact_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

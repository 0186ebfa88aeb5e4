# The bit-exactness tests: the optimised fht, its tables and dht against the
# plain transcriptions in reference.cpp, and the any-count fht's vector
# passes against its portable ones.  They reach the library's internal
# routines (each kernel kind, the table builders), so each executable builds
# the library's sources in; besides the build's own flags, natively also at
# -O0 and at -O3 -march=native, where the results must be the same.
set(VELKOR_EXACT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fht_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dht_exact_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fht_any_kernel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference.cpp)
set(velkor_src ${CMAKE_CURRENT_LIST_DIR}/../src)
set(VELKOR_EXACT_LIB_SOURCES
  ${velkor_src}/fht_pow2.cpp
  ${velkor_src}/fht_tables.cpp
  ${velkor_src}/fht_avx2.cpp
  ${velkor_src}/simd_level.cpp
  ${velkor_src}/dht.cpp
  ${velkor_src}/dht_avx2.cpp
  ${velkor_src}/dht_sweep.cpp
  ${velkor_src}/fht_any.cpp
  ${velkor_src}/fht_prime.cpp
  ${velkor_src}/fht_odd.cpp
  ${velkor_src}/cfft.cpp
  ${velkor_src}/cfft_avx2.cpp)

function(velkor_exact_target name prefix)
  add_executable(${name} ${VELKOR_EXACT_TEST_SOURCES} ${VELKOR_EXACT_LIB_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../include)
  target_compile_definitions(${name} PRIVATE VELKOR_BUILD)
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  if(MINGW)
    target_compile_options(${name} PRIVATE -Wa,-muse-unaligned-vector-move)
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600)
endfunction()

velkor_exact_target(velkor_exact_tests "")
if(NOT CMAKE_CROSSCOMPILING AND VELKOR_HAVE_MARCH_NATIVE)
  velkor_exact_target(velkor_exact_tests_o0 "O0.")
  target_compile_options(velkor_exact_tests_o0 PRIVATE -O0)
  velkor_exact_target(velkor_exact_tests_o3 "O3.")
  target_compile_options(velkor_exact_tests_o3 PRIVATE -O3 -march=native)
endif()

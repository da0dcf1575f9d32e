# Test support: what tests, benchmarks and fuzz targets share and the product never links
# (a fresh application context in one line, a transport answering by method and URL).
add_library(qimu_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_transport.cpp)
qimu_target_defaults(qimu_test_support)
target_include_directories(qimu_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qimu_test_support PUBLIC qimu_net qimu_foundation)

# Helpers shared by every target of our own code.

# Warnings are errors in our own code (never in third-party headers, which are
# included as system headers).
function(qimu_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # The checkout's path stays out of the debug information, and so out of what the shared
  # compiler cache tells compilations apart by: an object compiles alike in every checkout.
  target_compile_options(${target} PRIVATE -fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
  # GCC 12 at -O2 and above reports false overlaps inside std::string's own inlined copies
  # (GCC bug 105651), which no code of ours can avoid.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# A library made of every .cpp of the calling folder (and of its subfolders with RECURSE:
# `qimu_library(qimu_engine RECURSE)`).
function(qimu_library name)
  if("RECURSE" IN_LIST ARGN)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT _sources)
    # A folder whose first sources are still to come: headers only for now.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  qimu_target_defaults(${name})
endfunction()

# Links a library made by qimu_library, whether it has sources yet or not.
function(qimu_link name)
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE" ${ARGN})
    target_link_libraries(${name} INTERFACE ${L_PUBLIC} ${L_PRIVATE})
  else()
    target_link_libraries(${name} ${ARGN})
  endif()
endfunction()

# One test executable per area: every .cpp of the calling folder and its subfolders.
# `qimu_test_area(qimu_foundation_tests qimu_foundation)`: the rest are libraries to link.
function(qimu_test_area name)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  qimu_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} qimu_test_support qimu_test_main GTest::gtest
    GTest::gmock)
  # QIMU_SOURCE_DIR and QIMU_FIXTURES_DIR, the checkout's path compiled into one file only.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/source_paths.h)
  # Labelled with the executable's name, so one area runs alone (`ctest -L qimu_net_tests`).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QIMU_TESTING=1" LABELS ${name})
endfunction()

# Declares that a library has a context set-up (QIMU_CONTEXT_LIBRARY(<name>, ...) in one of
# its .cpp): every program linking the library, directly or not, keeps that set-up, so each
# application context it creates runs it. `qimu_context_library(qimu_engine engine)`.
function(qimu_context_library target name)
  target_link_options(${target} INTERFACE "LINKER:--undefined=qimu_context_library_${name}")
endfunction()

# Helpers shared by every target of our own code.

# Warnings are errors in our own code (never in third-party headers, which are
# included as system headers).
function(qimu_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # An override without `override`, and a function hiding a virtual of a base, are errors in
  # the GCC builds too, as clang (the fuzz preset) reports them: neither comes back unseen.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wsuggest-override -Woverloaded-virtual)
  endif()
  # The checkout's path stays out of the debug information and out of __FILE__ (the unity
  # build's sources include each file by its full path), and so out of what the shared compiler
  # cache tells compilations apart by: an object compiles alike in every checkout.
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  # GCC 12 at -O2 and above reports false overlaps inside std::string's own inlined copies
  # (GCC bug 105651), which no code of ours can avoid.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # In a unity batch a class declared in a header may hold a type of its .cpp's anonymous
  # namespace without that .cpp being the main file, which GCC would report; each batch is
  # still one .cpp of the build, so the type cannot be defined twice.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# The unity build (on in every preset; `-DCMAKE_UNITY_BUILD=OFF` compiles one object per file):
# the .cpp files of one folder compile together as one translation unit, in batches of at most
# QIMU_UNITY_BATCH_SIZE, so the headers they share are read once per batch. File-local names
# (static functions, anonymous-namespace types and constants, `using` declarations) must
# therefore be unique within a folder: a clash fails to compile in
# `.../Unity/unity_<folder>_<batch>_cxx.cxx`, naming both files. Rename one of them (a name
# specific to its file); where that cannot be done, keep the file out of the batches with
# `set_source_files_properties(file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)` and a comment.
# A file with source properties of its own (COMPILE_DEFINITIONS ...) is compiled alone anyway.
# 16 compiles the asan build in a fifth less time than 8; 32 saves no more and its largest unit
# takes 1.4 GB of memory to compile (16: 1.1 GB).
set(QIMU_UNITY_BATCH_SIZE 16 CACHE STRING "Most .cpp files of one folder compiled as one unit")

function(qimu_unity_by_folder target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  get_target_property(_sources ${target} SOURCES)
  set(_folders "")
  foreach(_source IN LISTS _sources)
    get_filename_component(_path ${_source} ABSOLUTE)
    get_filename_component(_dir ${_path} DIRECTORY)
    file(RELATIVE_PATH _folder ${PROJECT_SOURCE_DIR} ${_dir})
    string(MAKE_C_IDENTIFIER "${_folder}" _folder)
    list(APPEND _folders ${_folder})
    list(APPEND _files_${_folder} ${_path})
  endforeach()
  list(REMOVE_DUPLICATES _folders)
  foreach(_folder IN LISTS _folders)
    # As many batches as the folder needs, of even sizes.
    list(LENGTH _files_${_folder} _count)
    math(EXPR _batches "(${_count} + ${QIMU_UNITY_BATCH_SIZE} - 1) / ${QIMU_UNITY_BATCH_SIZE}")
    set(_index 0)
    foreach(_path IN LISTS _files_${_folder})
      math(EXPR _batch "${_index} * ${_batches} / ${_count}")
      set_property(SOURCE ${_path} PROPERTY UNITY_GROUP "${_folder}_${_batch}")
      math(EXPR _index "${_index} + 1")
    endforeach()
  endforeach()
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
  qimu_unity_by_folder(${name})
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
# ctest runs each program in QIMU_TEST_SHARDS processes (GoogleTest's sharding:
# `qimu_net_tests:1/4` runs every fourth test), so that a run starts a few dozen processes
# rather than one per test; GoogleTest prints every test's name and outcome, and ctest shows
# that output for a shard that fails. One test alone: the program with `--gtest_filter`.
set(QIMU_TEST_SHARDS 4 CACHE STRING "Processes ctest runs each test program in")
set(QIMU_TEST_CODE_FLAGS "" CACHE STRING "Compiler flags for the test programs' own code only")
function(qimu_test_area name)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  qimu_target_defaults(${name})
  qimu_unity_by_folder(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} qimu_test_support qimu_test_main GTest::gtest
    GTest::gmock)
  # QIMU_SOURCE_DIR and QIMU_FIXTURES_DIR, the checkout's path compiled into one file only.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/source_paths.h)
  # The tests' own code may be compiled with flags of its own (the asan preset leaves it
  # unoptimised: it is most of what the build compiles, and little of what the tests run).
  if(QIMU_TEST_CODE_FLAGS)
    separate_arguments(_test_flags UNIX_COMMAND "${QIMU_TEST_CODE_FLAGS}")
    target_compile_options(${name} PRIVATE ${_test_flags})
  endif()
  # Labelled with the executable's name, so one area runs alone (`ctest -L qimu_net_tests`).
  foreach(_shard RANGE 1 ${QIMU_TEST_SHARDS})
    math(EXPR _index "${_shard} - 1")
    add_test(NAME ${name}:${_shard}/${QIMU_TEST_SHARDS} COMMAND ${name})
    set_tests_properties(${name}:${_shard}/${QIMU_TEST_SHARDS} PROPERTIES
      ENVIRONMENT "QIMU_TESTING=1;GTEST_TOTAL_SHARDS=${QIMU_TEST_SHARDS};GTEST_SHARD_INDEX=${_index}"
      LABELS ${name})
  endforeach()
endfunction()

# Declares that a library has a context set-up (QIMU_CONTEXT_LIBRARY(<name>, ...) in one of
# its .cpp): every program linking the library, directly or not, keeps that set-up, so each
# application context it creates runs it. `qimu_context_library(qimu_engine engine)`.
function(qimu_context_library target name)
  target_link_options(${target} INTERFACE "LINKER:--undefined=qimu_context_library_${name}")
endfunction()

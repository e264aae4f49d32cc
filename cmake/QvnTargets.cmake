# One library per source folder. A library exposes only its own folder, under its path from the
# source root, so "#include "util/kv_strings.h"" compiles only where util is linked: an include
# that points up the layers fails to compile.

set(QVN_INCLUDE_STAGE "${CMAKE_BINARY_DIR}/qvn_include")
file(WRITE "${CMAKE_BINARY_DIR}/qvn_libraries.txt" "${CMAKE_SOURCE_DIR}\n")

# Libraries compiled with -O1 in a Debug build too: the sanitized suites spend most of their time
# in the engine's loops, which then run several times faster for a compile half again as dear.
# The tests' own sources stay unoptimised (they are most of the compile and little of the run).
set(QVN_OPTIMIZED_LIBRARIES "" CACHE STRING "Libraries compiled with -O1 whatever the build type")

# The headers every test program (or every benchmark) includes, parsed once by clang into one
# precompiled header that all of them read: clang reads only what a source uses, about 2.5 s
# less per test source. GCC reads its precompiled header whole and saved nothing, so only the
# clang-built sanitized tree asks for it. A source that leans on these headers without including
# them is still caught by the standalone check (tools/check_standalone.sh), which builds without.
option(QVN_SHARED_PRECOMPILED_HEADERS "Test programs and benchmarks share a precompiled header" OFF)
set(QVN_COMMON_STD_HEADERS <algorithm> <chrono> <cstdint> <filesystem> <functional> <map>
    <memory> <optional> <string> <vector>)

# qvn_add_shared_headers(<target> OPTIONS compile options... LIBS targets... HEADERS headers...)
# A target that only builds the precompiled header for others to reuse (qvn_reuse_shared_headers).
# Its compile options must be those of the targets that reuse it.
function(qvn_add_shared_headers target)
  cmake_parse_arguments(ARG "" "" "OPTIONS;LIBS;HEADERS" ${ARGN})
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Carries the precompiled header that other targets reuse.\n")
  endif()
  add_library(${target} OBJECT "${source}")
  target_compile_options(${target} PRIVATE ${ARG_OPTIONS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  # Without a timestamp in it, ccache can cache the header and every compile that reads it (it
  # also needs the pch_defines and time_macros sloppiness, which tools/test.sh sets).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# qvn_reuse_shared_headers(<target> <shared headers target>)
function(qvn_reuse_shared_headers target shared)
  if(QVN_SHARED_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${shared})
  endif()
endfunction()

# qvn_add_library(<target> <folder relative to the source root>
#                 [PUBLIC_DEPS targets...]   lower layers whose types appear in this library's headers
#                 [PRIVATE_DEPS targets...]  lower layers used only inside
#                 [RECURSE])                 take the sources of the folder's sub-folders too
function(qvn_add_library target folder)
  cmake_parse_arguments(ARG "RECURSE" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
    if(target IN_LIST QVN_OPTIMIZED_LIBRARIES)
      target_compile_options(${target} PRIVATE -O1)
    endif()
  else()
    add_library(${target} INTERFACE)  # a layer of headers only, so far
    set(scope INTERFACE)
  endif()

  set(stage "${QVN_INCLUDE_STAGE}/${target}")
  get_filename_component(link_parent "${stage}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_parent}")
  if(NOT EXISTS "${stage}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${stage}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${stage}")
  # For tools/header_reach.py: a library's headers may include only what it links PUBLIC.
  list(JOIN ARG_PUBLIC_DEPS " " public_deps)
  file(APPEND "${CMAKE_BINARY_DIR}/qvn_libraries.txt" "${target} ${folder} ${public_deps}\n")
  if(sources)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# qvn_add_test(<target> <test folder relative to the source root> LIBS targets...
#              [SUBDIRS folders...])
# Every *.cpp of the folder and of the named sub-folders goes into one GoogleTest binary.
function(qvn_add_test target folder)
  cmake_parse_arguments(ARG "" "" "LIBS;SUBDIRS" ${ARGN})
  set(patterns "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(subdir IN LISTS ARG_SUBDIRS)
    list(APPEND patterns "${CMAKE_SOURCE_DIR}/${folder}/${subdir}/*.cpp")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    return()
  endif()
  # Each test program runs in a temporary folder of its own (tests/support says why).
  add_executable(${target} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/current_folder_in_temp.cpp")
  # QVN_TEST_COMPILE_OPTIONS: tests/CMakeLists.txt says which and why.
  target_compile_options(${target} PRIVATE ${QVN_TEST_COMPILE_OPTIONS})
  # Qt makes the programs that link it position-independent, which a precompiled header must
  # match: those parse their headers themselves.
  if(NOT platform_qt IN_LIST ARG_LIBS)
    qvn_reuse_shared_headers(${target} qvn_test_headers)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/${folder}" "${CMAKE_SOURCE_DIR}/tests")
  # A few shards per program rather than one process per test case: a sanitizer build's start-up
  # is paid once per shard, and the shards still keep every core busy.
  foreach(shard RANGE 0 3)
    add_test(NAME ${target}_${shard} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target}_${shard} PROPERTIES TIMEOUT 1800
      ENVIRONMENT "GTEST_TOTAL_SHARDS=4;GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

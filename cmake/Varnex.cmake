# Shared build rules: one static library per folder, one test executable per folder.

set(VARNEX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(VARNEX_WERROR)
  list(APPEND VARNEX_WARNINGS -Werror)
endif()

if(VARNEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VARNEX_SANITIZE)
  # The instrumentation hides from GCC's flow analysis that std::regex sets its states before
  # use, so the warning is false here; the release build keeps it.
  list(APPEND VARNEX_WARNINGS -Wno-maybe-uninitialized)
endif()

# ThreadSanitizer: a tree of its own (it cannot be mixed with AddressSanitizer). The desktop
# toolkit is not built with it, so only the tests without wxWidgets run there.
if(VARNEX_TSAN)
  if(VARNEX_SANITIZE OR VARNEX_FUZZ)
    message(FATAL_ERROR "VARNEX_TSAN builds a tree of its own, without VARNEX_SANITIZE or VARNEX_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(VARNEX_TSAN)
endif()

# The fuzz configuration instruments everything for libFuzzer's coverage and checks memory
# with AddressSanitizer and undefined behaviour with UndefinedBehaviorSanitizer (each finding
# ends the run); only the fuzz targets link libFuzzer itself (fuzz/).
if(VARNEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VARNEX_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitizer trees keep line tables only (with the inlined frames): a report's stack names
# every frame by file and line as with full debug information, and the objects and links of
# those trees are a fraction of the size. A Debug build keeps full debug information.
if(VARNEX_SANITIZE OR VARNEX_TSAN OR VARNEX_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-gline-tables-only>)
  else()
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
endif()

# varnex_library(<name> DEPS <targets...> [EXCLUDE <regex>])
# Builds every .cpp below the current folder into the static library <name>.
# Sources are found by glob so that adding a file needs no edit here. EXCLUDE leaves out the
# sources whose path matches (a sub-folder that is a library of its own, or the sources of an
# executable built beside the library).
function(varnex_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${VARNEX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The environment of every test: times in UTC and a UTF-8 locale. gtest_discover_tests passes
# its properties on as one list, so a value must not hold a semicolon: each variable is a
# property of its own, and the property names hold as written.
set(VARNEX_TEST_ENVIRONMENT ENVIRONMENT TZ=UTC ENVIRONMENT_MODIFICATION LC_ALL=set:C.UTF-8)

# varnex_test(<folder> DEPS <targets...> [MAIN <target>] [EXCLUDE <regex>])
# Called from tests/<folder>/CMakeLists.txt: one GoogleTest executable of every .cpp there,
# each test case its own CTest test, labelled with the folder. MAIN replaces gmock's main (the
# UI tests bring their own, which gives each test program a display of its own, so UI tests run
# side by side). EXCLUDE leaves out the sources whose path matches (those of a second executable).
function(varnex_test folder)
  cmake_parse_arguments(ARG "" "MAIN;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${sources})
  target_compile_options(${exe} PRIVATE ${VARNEX_WARNINGS})
  target_compile_definitions(${exe} PRIVATE
    VARNEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  if(ARG_MAIN)
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} ${ARG_MAIN} GTest::gmock)
  else()
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gmock_main)
  endif()
  # ThreadSanitizer does not see how the Boost library hands the regular-expression matchers'
  # memory from thread to thread (tests/helpers/TsanRegexBlocks.cpp).
  if(VARNEX_TSAN)
    target_sources(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests/helpers/TsanRegexBlocks.cpp")
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${folder}."
    PROPERTIES ${VARNEX_TEST_ENVIRONMENT} LABELS ${folder})
endfunction()

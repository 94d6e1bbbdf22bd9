# Test programs of a sanitizer build are compiled at -O0: their own code
# (assertion macros, tables) is not what is measured, and any optimisation
# of the instrumented case bodies doubles their compile time; the code under
# test keeps its optimisation.
function(zirida_test_compile_options target)
  if(ZIRIDA_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # The test framework's and the standard library's headers, which every
  # test source includes, are parsed once per test program.
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <cstdint> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <set> <sstream> <string> <vector>)
endfunction()

# zirida_add_test_suites(<target> [ENVIRONMENT <VAR=value>...]
#                        [USER_PROGRAM_SUITES <suite>...])
# Registers one CTest test per GoogleTest suite of <target>, named
# "<target>:<suite>" and running the suite's cases in one process. The
# suites are listed when the program is linked. USER_PROGRAM_SUITES start
# the project's programs, which look for each other among the user's
# processes; they never run at the same time as each other.
function(zirida_add_test_suites target)
  cmake_parse_arguments(arg "" "" "ENVIRONMENT;USER_PROGRAM_SUITES" ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  string(REPLACE ";" "|" env "${arg_ENVIRONMENT}")
  string(REPLACE ";" "|" locked "${arg_USER_PROGRAM_SUITES}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "EXE=$<TARGET_FILE:${target}>" -D "NAME=${target}"
            -D "RUNNER=${PROJECT_SOURCE_DIR}/cmake/run_gtest_suite.sh"
            -D "DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "OUT=${script}" -D "ENV=${env}"
            -D "LOCKED=${locked}"
            -P "${PROJECT_SOURCE_DIR}/cmake/GTestSuitesAdd.cmake"
    BYPRODUCTS "${script}"
    VERBATIM)
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include}"
    "if(EXISTS \"${script}\")\n  include(\"${script}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()

# zirida_add_test_dir(<name> <dir> <libraries...> [USER_PROGRAM_SUITES <suite>...])
# Builds every *_test.cpp in <dir>/tests into one GoogleTest program named
# test_<name> and registers its suites with CTest.
function(zirida_add_test_dir name dir)
  if(NOT ZIRIDA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(arg "" "" "USER_PROGRAM_SUITES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/tests/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  # Corpus replays find their seeds beside their source, whatever path the
  # compiler was given.
  file(GLOB corpus_tests CONFIGURE_DEPENDS "${dir}/tests/*corpus_test.cpp")
  if(corpus_tests)
    set_source_files_properties(${corpus_tests} PROPERTIES COMPILE_DEFINITIONS "ZIRIDA_TEST_DIR=\"${dir}/tests\"")
  endif()
  target_link_libraries(test_${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE ZIRIDA_SHARED_DIR="${ZIRIDA_SHARED_DIR}")
  zirida_test_compile_options(test_${name})
  zirida_add_test_suites(test_${name} ENVIRONMENT "ZIRIDA_SHARED_DIR=${ZIRIDA_SHARED_DIR}"
    USER_PROGRAM_SUITES ${arg_USER_PROGRAM_SUITES})
endfunction()

if(ZIRIDA_BUILD_TESTS)
  add_test(NAME suite_runner_verdicts
    COMMAND "${CMAKE_COMMAND}" -D "RUNNER=${PROJECT_SOURCE_DIR}/cmake/run_gtest_suite.sh"
            -P "${PROJECT_SOURCE_DIR}/cmake/tests/run_gtest_suite_test.cmake")
endif()

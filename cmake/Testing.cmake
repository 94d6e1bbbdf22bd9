# Test programs of a sanitizer build are compiled at -O1: their own code
# (assertion macros, tables) is not what is measured, and -O2 more than
# doubles their compile time; the code under test keeps its optimisation.
function(zirida_test_compile_options target)
  if(ZIRIDA_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# zirida_add_test_dir(<name> <dir> <libraries...>)
# Builds every *_test.cpp in <dir>/tests into one GoogleTest program named
# test_<name> and registers its cases with CTest.
function(zirida_add_test_dir name dir)
  if(NOT ZIRIDA_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/tests/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE ZIRIDA_SHARED_DIR="${ZIRIDA_SHARED_DIR}")
  zirida_test_compile_options(test_${name})
  # Rows are named by their tables' name generators; the printed parameter
  # values (pointers among them) would change the test names from build to
  # build.
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "ZIRIDA_SHARED_DIR=${ZIRIDA_SHARED_DIR}")
endfunction()

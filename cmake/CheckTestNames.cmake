# Fails when a registered test name carries a printed parameter value: such
# names change from build to build, so CTest would not list the same tests
# every time.
execute_process(COMMAND "${CTEST}" -N --test-dir "${BUILD}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*GetParam[^\n]*" unstable "${out}")
if(unstable)
  list(LENGTH unstable count)
  list(GET unstable 0 first)
  message(FATAL_ERROR "${count} test names carry parameter values, e.g. ${first}")
endif()
message(STATUS "test names ok")

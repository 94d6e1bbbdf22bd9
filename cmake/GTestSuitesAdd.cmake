# Run at build time, after a test program is linked: lists its cases and
# writes a CTest script that registers one test per suite. A suite runs in
# one process (--gtest_filter=<suite>.*), so a program's start-up cost is
# paid once per suite instead of once per case.
#
# Inputs: EXE (the program), RUNNER (run_gtest_suite.sh), NAME (its target name, the tests' prefix), DIR (working folder), OUT (script to write),
# ENV (the tests' environment, a ;-list passed with | separators), LOCKED
# (suites that share the lock "user_programs", | separated).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${DIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${EXE} failed (${rc}):\n${listing}")
endif()

string(REPLACE "|" ";" env "${ENV}")
string(REPLACE "|" ";" locked "${LOCKED}")
set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start at the margin and end with '.', possibly followed by
  # a "# TypeParam = ..." comment; case lines are indented.
  if(line MATCHES "^[^ ].*\\.( +#.*)?$")
    string(REGEX REPLACE "\\.( +#.*)?$" "" suite "${line}")
    set(name "${NAME}:${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${RUNNER}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${DIR}]==]"
      # Reported as skipped only when the suite succeeded with no case
      # passing; a suite whose cases failed is a failure.
      " SKIP_RETURN_CODE 77")
    if(env)
      string(APPEND script " ENVIRONMENT [==[${env}]==]")
    endif()
    if(suite IN_LIST locked)
      string(APPEND script " RESOURCE_LOCK user_programs")
    endif()
    string(APPEND script ")\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")

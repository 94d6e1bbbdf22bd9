# Checks the suite runner's verdicts on stand-in programs that print what a
# GoogleTest program prints: a suite whose cases all failed must fail, one
# whose cases all skipped themselves is reported skipped (77).
# Input: RUNNER (run_gtest_suite.sh).
cmake_minimum_required(VERSION 3.25)

function(expect_code name code script)
  execute_process(COMMAND "${RUNNER}" sh -c "${script}"
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL code)
    message(FATAL_ERROR "${name}: runner exited ${rc}, expected ${code}")
  endif()
endfunction()

expect_code(AllFailed 1 "echo '[  PASSED  ] 0 tests.'; echo '[  FAILED  ] 2 tests, listed below:'; exit 1")
expect_code(AllSkipped 77 "echo '[  PASSED  ] 0 tests.'; echo '[  SKIPPED ] 2 tests, listed below:'; exit 0")
expect_code(SomePassed 0 "echo '[  PASSED  ] 3 tests.'; echo '[  SKIPPED ] 1 test, listed below:'; exit 0")
expect_code(Crashed 134 "echo '[ RUN      ] A.B'; kill -ABRT \$\$")

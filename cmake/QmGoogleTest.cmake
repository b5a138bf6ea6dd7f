# Registers a GoogleTest suite's cases with CTest, listing them right after the suite is linked.
#
# The listing runs the suite once with --gtest_list_tests. CMake gives that run 5 seconds by default,
# which a sanitized suite on a loaded machine does not always meet, and a build must not fail because
# the machine is busy. The limit here is only there to stop a suite that hangs.
include_guard(GLOBAL)
include(GoogleTest)

set(QM_TEST_LISTING_SECONDS 300 CACHE STRING "Seconds a test suite may take to list its cases at build time")

function(qm_discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT ${QM_TEST_LISTING_SECONDS} ${ARGN})
endfunction()

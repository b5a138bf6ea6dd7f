# Builds the small project twice, with a launcher that waits 8 seconds before each run of the suite.
function(build_with registration expect_success)
  set(dir "${WORK_DIR}/${registration}")
  file(REMOVE_RECURSE "${dir}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}"
            -D "CMAKE_CXX_COMPILER=${CXX_COMPILER}" -D "QM_MODULE_DIR=${MODULE_DIR}"
            -D "REGISTRATION=${registration}" -D "LAUNCHER=${SOURCE_DIR}/wait_then_run.sh"
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring with ${registration} failed:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${dir}"
                  RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_success AND NOT built EQUAL 0)
    message(FATAL_ERROR "the build failed while listing slowly with ${registration}:\n${out}")
  endif()
  if(NOT expect_success AND built EQUAL 0)
    message(FATAL_ERROR "the build with ${registration} passed: the launcher did not slow the listing enough")
  endif()
  if(expect_success)
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N --test-dir "${dir}" OUTPUT_VARIABLE listed)
    if(NOT listed MATCHES "Listing\\.IsSlow" OR NOT listed MATCHES "Listing\\.IsKept")
      message(FATAL_ERROR "the suite's cases were not registered:\n${listed}")
    endif()
  endif()
endfunction()

build_with(qm_discover_tests TRUE)
build_with(gtest_discover_tests FALSE)

# lorix for the download end-to-end tests, built from a test main that reads the README
# search's settings (raw-file host, trusted CA file, time limit) from LORIX_TEST_* variables
# and calls the same run pipeline. The lorix executable has no such settings.
add_executable(lorix_testhooks ${CMAKE_CURRENT_SOURCE_DIR}/readme/testhooks_main.cpp)
target_link_libraries(lorix_testhooks PRIVATE lorix_cli)
foreach(test readme_e2e_test signal_e2e_test status_e2e_test)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE
      LORIX_TESTHOOKS_BIN="$<TARGET_FILE:lorix_testhooks>")
    add_dependencies(${test} lorix_testhooks)
  endif()
endforeach()
# The module-cache end-to-end test runs one of the Go executable fixtures.
if(TARGET readme_e2e_test AND TARGET goexe_fixtures)
  add_dependencies(readme_e2e_test goexe_fixtures)
  target_compile_definitions(readme_e2e_test PRIVATE
    LORIX_GO_FIXTURES="${PROJECT_BINARY_DIR}/tests/goexe/fixtures")
elseif(TARGET readme_e2e_test)
  target_compile_definitions(readme_e2e_test PRIVATE LORIX_GO_FIXTURES="")
endif()

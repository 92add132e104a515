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

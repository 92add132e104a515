# A second build of lorix for the download end-to-end test: its raw-file host, trusted CA file
# and time limit can be set from the environment (LORIX_TEST_*). The production lorix has no
# such settings.
file(GLOB readme_hook_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cli/*.cpp)
lorix_platform_sources(readme_hook_sources)
add_executable(lorix_testhooks ${readme_hook_sources})
target_compile_definitions(lorix_testhooks PRIVATE LORIX_TEST_HOOKS=1)
target_link_libraries(lorix_testhooks PRIVATE lorix_goexe markdown lorix_support
                                              ${CMAKE_DL_LIBS})
foreach(test readme_e2e_test signal_e2e_test)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE
      LORIX_TESTHOOKS_BIN="$<TARGET_FILE:lorix_testhooks>")
    add_dependencies(${test} lorix_testhooks)
  endif()
endforeach()

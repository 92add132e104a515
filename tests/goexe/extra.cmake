# The committed Go executables are unpacked into the build tree before the tests that read
# them are built, and their folder is handed to every test of this folder.
set(goexe_fixture_dir ${PROJECT_BINARY_DIR}/tests/goexe/fixtures)
set(goexe_fixture_tar ${CMAKE_CURRENT_SOURCE_DIR}/goexe/fixtures/go-fixtures.tar.xz)
add_custom_command(
  OUTPUT ${goexe_fixture_dir}/expected.txt
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${goexe_fixture_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${goexe_fixture_dir}
  COMMAND ${CMAKE_COMMAND} -E chdir ${goexe_fixture_dir} ${CMAKE_COMMAND} -E tar xf ${goexe_fixture_tar}
  COMMAND ${CMAKE_COMMAND} -E touch ${goexe_fixture_dir}/expected.txt
  DEPENDS ${goexe_fixture_tar}
  COMMENT "Unpacking the Go executable fixtures")
add_custom_target(goexe_fixtures DEPENDS ${goexe_fixture_dir}/expected.txt)

file(GLOB goexe_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/goexe/*_test.cpp)
foreach(src ${goexe_test_sources})
  get_filename_component(name ${src} NAME_WE)
  add_dependencies(${name} goexe_fixtures)
  target_compile_definitions(${name} PRIVATE LORIX_GO_FIXTURES="${goexe_fixture_dir}")
endforeach()

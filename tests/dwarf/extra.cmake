# The committed Go executables are unpacked into the build tree before the tests that read
# them are built, and their folder is handed to every test of this folder.
set(dwarf_fixture_dir ${PROJECT_BINARY_DIR}/tests/dwarf/fixtures)
set(dwarf_fixture_tar ${CMAKE_CURRENT_SOURCE_DIR}/dwarf/fixtures/go-fixtures.tar.xz)
add_custom_command(
  OUTPUT ${dwarf_fixture_dir}/expected.txt
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dwarf_fixture_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dwarf_fixture_dir}
  COMMAND ${CMAKE_COMMAND} -E chdir ${dwarf_fixture_dir} ${CMAKE_COMMAND} -E tar xf ${dwarf_fixture_tar}
  COMMAND ${CMAKE_COMMAND} -E touch ${dwarf_fixture_dir}/expected.txt
  DEPENDS ${dwarf_fixture_tar}
  COMMENT "Unpacking the Go executable fixtures")
add_custom_target(dwarf_fixtures DEPENDS ${dwarf_fixture_dir}/expected.txt)

file(GLOB dwarf_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dwarf/*_test.cpp)
foreach(src ${dwarf_test_sources})
  get_filename_component(name ${src} NAME_WE)
  add_dependencies(${name} dwarf_fixtures)
  target_compile_definitions(${name} PRIVATE LORIX_GO_FIXTURES="${dwarf_fixture_dir}")
endforeach()

# md2ansi_test runs the md2ansi example program.
if(TARGET md2ansi_test AND TARGET md2ansi)
  add_dependencies(md2ansi_test md2ansi)
  target_compile_definitions(md2ansi_test PRIVATE MD2ANSI_BIN="$<TARGET_FILE:md2ansi>")
endif()

# What `cmake --install` puts under the prefix, and the Debian package of the same tree
# (`cpack -G DEB` in the build directory).
include(CMakePackageConfigHelpers)

# The tool, its manual page, shell completions and documents.
install(TARGETS lorix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/lorix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completions/lorix.bash RENAME lorix
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completions/_lorix DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completions/lorix.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Markdown library: its archive, its public headers, a CMake package (find_package
# (lorix-markdown) gives lorix::markdown) and a pkg-config module. The archive needs those of
# the libraries it uses inside (the text library; its headers are not part of the interface);
# this list names them once for both.
set(markdown_package_targets markdown lorix_text)
install(TARGETS ${markdown_package_targets} EXPORT lorix-markdown-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY markdown/include/markdown DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(markdown_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lorix-markdown)
install(EXPORT lorix-markdown-targets NAMESPACE lorix:: DESTINATION ${markdown_cmake_dir})
configure_package_config_file(cmake/lorix-markdown-config.cmake.in
                              ${PROJECT_BINARY_DIR}/lorix-markdown-config.cmake
                              INSTALL_DESTINATION ${markdown_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lorix-markdown-config-version.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/lorix-markdown-config.cmake
              ${PROJECT_BINARY_DIR}/lorix-markdown-config-version.cmake
        DESTINATION ${markdown_cmake_dir})

# The .pc file finds the prefix from its own place, so the tree can be installed anywhere.
set(markdown_pc_libs "")
foreach(t IN LISTS markdown_package_targets)
  get_target_property(name ${t} OUTPUT_NAME)
  if(NOT name)
    set(name ${t})
  endif()
  string(APPEND markdown_pc_libs " -l${name}")
endforeach()
file(RELATIVE_PATH markdown_pc_up ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" markdown_pc_up "${markdown_pc_up}")
configure_file(cmake/lorix-markdown.pc.in ${PROJECT_BINARY_DIR}/lorix-markdown.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lorix-markdown.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Debian package. lorix links its C++ libraries statically and loads libcurl only for
# downloads; the library's users need RE2 and utf8proc headers.
set(CPACK_PACKAGE_NAME lorix)
set(CPACK_PACKAGE_VENDOR "lorix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "man for Go programs: shows the README of a Go executable")
set(CPACK_PACKAGE_DESCRIPTION
    "lorix NAME finds the installed Go executable NAME, reads the import path of its main\n\
package from the executable, finds the project's README in GOPATH or the module cache or\n\
downloads it over HTTPS, and shows it as coloured terminal text. The package also holds\n\
lorix's Markdown parser and terminal renderer as a static C++ library with a CMake package\n\
and a pkg-config module.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "lorix developers <dev@lorix.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcurl4")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libre2-dev, libutf8proc-dev, pkg-config")
include(CPack)

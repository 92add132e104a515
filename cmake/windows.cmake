# Libraries and settings of the Windows cross build. RE2 and utf8proc come from the install
# trees that scripts/windows-deps.sh builds from Debian's source packages.
find_package(Threads REQUIRED)
find_package(re2 CONFIG REQUIRED)
find_path(UTF8PROC_INCLUDE_DIR utf8proc.h REQUIRED)
find_library(UTF8PROC_LIBRARY NAMES libutf8proc.a utf8proc REQUIRED)

add_library(lorix_re2 INTERFACE)
target_link_libraries(lorix_re2 INTERFACE re2::re2)
add_library(lorix_utf8proc INTERFACE)
target_include_directories(lorix_utf8proc INTERFACE ${UTF8PROC_INCLUDE_DIR})
target_link_libraries(lorix_utf8proc INTERFACE ${UTF8PROC_LIBRARY})
target_compile_definitions(lorix_utf8proc INTERFACE UTF8PROC_STATIC)

# Windows 10 interfaces (virtual-terminal console mode), the wide (UTF-16) system calls, and
# no min/max macros from <windows.h>.
add_compile_definitions(_WIN32_WINNT=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

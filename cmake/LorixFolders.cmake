# Library boundaries: which folder of the tree belongs to which library, and what each target
# may include.
#
# Headers are included by their path from the top of the tree ("support/caret.h"). Instead of
# putting the top of the tree on every include path, each library gets an include root of its
# own in the build tree that holds a link to its folder and nothing else, so a target finds
# only the headers of the libraries it links. On top of that, the `boundaries` target (part of
# the default build) scans every #include "..." line of every target and fails the build when
# it names a header of a library the target does not link.

set(LORIX_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# An include root named `name` that shows only the given folders of the tree, by their paths
# from the top. Returns its directory in `out_var`.
function(lorix_include_root out_var name)
  set(root ${LORIX_INCLUDE_ROOTS}/${name})
  foreach(folder IN LISTS ARGN)
    set(link ${root}/${folder})
    if(NOT IS_SYMLINK ${link})
      get_filename_component(parent ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
  endforeach()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# Declares that `folder` (a path from the top of the tree) holds the sources and headers of
# library `target`, for the boundary check. A folder inside another library's folder
# (a/b inside a) belongs to the inner library.
function(lorix_folder_owner target folder)
  set_property(GLOBAL APPEND PROPERTY LORIX_LIBRARY_FOLDERS "${folder}=${target}")
endfunction()

# lorix_folder_owner, and hands the target's users the folder's headers: those under its
# include/ when it has one ("text/caret.h" from text/include/text/), otherwise an include root
# showing the folder itself ("support/log.h" from support/).
function(lorix_library_folder target folder)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/include)
    set(root ${PROJECT_SOURCE_DIR}/${folder}/include)
  else()
    lorix_include_root(root ${target} ${folder})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
  lorix_folder_owner(${target} ${folder})
endfunction()

# An interface target `<target>_internals` through which the library's private headers, the
# ones beside its sources, are reached by their bare names ("build_info.h"): used by the
# library itself and by the tests, fuzz targets and benchmarks that look inside it.
function(lorix_library_internals target)
  get_target_property(dir ${target} SOURCE_DIR)
  add_library(${target}_internals INTERFACE)
  target_include_directories(${target}_internals INTERFACE ${dir})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# Every target defined in `dir` and below.
function(_lorix_targets_below out_var dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _lorix_targets_below(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# The libraries whose headers `target` may include: itself, what it links, and what those
# pass on to their users. Libraries a static library links only for itself ($<LINK_ONLY:>)
# are not passed on: whoever includes their headers must link them by name.
function(_lorix_reachable out_var target)
  set(seen "")
  set(queue ${target})
  list(LENGTH queue left)
  while(left GREATER 0)
    list(POP_FRONT queue t)
    list(LENGTH queue left)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(links "")
    if(t STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
    else()
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(l IN LISTS links)
      if(l MATCHES "^\\$<LINK_ONLY:" OR l MATCHES "-NOTFOUND$")
        continue()
      endif()
      string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" l "${l}")
      list(APPEND queue ${l})
    endforeach()
    list(LENGTH queue left)
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# Writes the list of targets, what each may include and which files to scan, and adds the
# `boundaries` target that checks them. Call once, at the end of the top-level CMakeLists.
function(lorix_check_boundaries)
  get_property(folders GLOBAL PROPERTY LORIX_LIBRARY_FOLDERS)
  _lorix_targets_below(targets ${PROJECT_SOURCE_DIR})
  set(manifest "")
  set(all_files "")
  # Each library's folder, without the folders of libraries nested inside it.
  foreach(entry IN LISTS folders)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    list(GET pair 1 lib)
    file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
         ${PROJECT_SOURCE_DIR}/${folder}/*.inc)
    foreach(other IN LISTS folders)
      string(REGEX REPLACE "=.*" "" inner "${other}")
      if(inner MATCHES "^${folder}/")
        list(FILTER files EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${inner}/")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY _LORIX_FILES_${lib} ${files})
  endforeach()
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY)$")
      continue()
    endif()
    get_property(files GLOBAL PROPERTY _LORIX_FILES_${t})
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${t} SOURCES)
      get_target_property(dir ${t} SOURCE_DIR)
      foreach(s IN LISTS sources)
        if(s MATCHES "\\$<")
          continue()
        endif()
        get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
        if(s MATCHES "^${PROJECT_SOURCE_DIR}/" AND s MATCHES "\\.(cpp|h|inc)$")
          list(APPEND files ${s})
        endif()
      endforeach()
    endif()
    list(REMOVE_DUPLICATES files)
    if(NOT files)
      continue()
    endif()
    _lorix_reachable(reach ${t})
    string(REPLACE ";" "," reach "${reach}")
    string(REPLACE ";" "," files_csv "${files}")
    string(APPEND manifest "${t}|${reach}|${files_csv}\n")
    list(APPEND all_files ${files})
  endforeach()
  list(REMOVE_DUPLICATES all_files)
  string(REPLACE ";" "," folders_csv "${folders}")
  # Rewritten only when it changes, so an unchanged tree is not checked again.
  file(WRITE ${PROJECT_BINARY_DIR}/boundaries.txt.new "${folders_csv}\n${manifest}")
  configure_file(${PROJECT_BINARY_DIR}/boundaries.txt.new ${PROJECT_BINARY_DIR}/boundaries.txt
                 COPYONLY)
  set(stamp ${PROJECT_BINARY_DIR}/boundaries.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DMANIFEST=${PROJECT_BINARY_DIR}/boundaries.txt -P
            ${PROJECT_SOURCE_DIR}/cmake/CheckBoundaries.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${all_files} ${PROJECT_BINARY_DIR}/boundaries.txt
            ${PROJECT_SOURCE_DIR}/cmake/CheckBoundaries.cmake
    COMMENT "Checking that every target includes only headers of libraries it links")
  add_custom_target(boundaries ALL DEPENDS ${stamp})
endfunction()

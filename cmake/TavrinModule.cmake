# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

# A library's interface is the headers it lists, nothing more of its folder.
#
# tavrin_public_headers(<target> [BASE <dir>] [INTERNAL_INCLUDE_DIRS <dir>...] <header>...)
#
# Links each listed header (a path relative to BASE, default the current source folder) into
# <build>/interface/<target>/, at the same path relative to BASE, and makes that folder the target's
# only PUBLIC include directory; the source folder stays PRIVATE. Code elsewhere that includes an
# unlisted header of the folder does not compile. A public header may include only public headers
# (its own module's listed ones or those of what the target links PUBLIC): its consumers cannot see
# the rest either.
#
# It also makes <target>_internals, an interface target with the whole source folder (and any
# INTERNAL_INCLUDE_DIRS) for the module's own tests, fuzzers and tools. Only targets defined in the
# module's folder or below it may link it; tavrin_check_module_boundaries() stops the configure
# otherwise.
function(tavrin_public_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BASE" "INTERNAL_INCLUDE_DIRS")
  set(headers ${arg_UNPARSED_ARGUMENTS})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tavrin_public_headers: no target ${target}")
  endif()
  set(base ${CMAKE_CURRENT_SOURCE_DIR})
  if(arg_BASE)
    cmake_path(ABSOLUTE_PATH arg_BASE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE base)
  endif()
  set(interface_dir ${CMAKE_BINARY_DIR}/interface/${target})

  set(wanted)
  foreach(header IN LISTS headers)
    cmake_path(IS_RELATIVE header relative)
    if(NOT relative OR header MATCHES "(^|/)\\.\\.(/|$)")
      message(FATAL_ERROR "tavrin_public_headers(${target}): '${header}' must be a path inside ${base}")
    endif()
    set(source ${base}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "tavrin_public_headers(${target}): ${source} does not exist")
    endif()
    set(link ${interface_dir}/${header})
    list(APPEND wanted ${link})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} current)
      if(current STREQUAL source)
        continue()
      endif()
    endif()
    cmake_path(GET link PARENT_PATH link_dir)
    file(MAKE_DIRECTORY ${link_dir})
    file(REMOVE ${link})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endforeach()
  # A header taken off the list must stop being includable in the same build tree, not only in a
  # fresh one.
  if(EXISTS ${interface_dir})
    file(GLOB_RECURSE present LIST_DIRECTORIES false ${interface_dir}/*)
    foreach(link IN LISTS present)
      if(NOT link IN_LIST wanted)
        file(REMOVE ${link})
      endif()
    endforeach()
  else()
    file(MAKE_DIRECTORY ${interface_dir})
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${interface_dir}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${interface_dir}>
                               PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${arg_INTERNAL_INCLUDE_DIRS})
  endif()

  add_library(${target}_internals INTERFACE)
  target_include_directories(${target}_internals INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${arg_INTERNAL_INCLUDE_DIRS})
  target_link_libraries(${target}_internals INTERFACE ${target})
  set_property(GLOBAL APPEND PROPERTY TAVRIN_INTERNALS_TARGETS ${target}_internals)
  set_property(TARGET ${target}_internals PROPERTY TAVRIN_MODULE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(_tavrin_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _tavrin_collect_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_tavrin_is_under path directory out)
  cmake_path(IS_PREFIX directory ${path} NORMALIZE under)
  set(${out} ${under} PARENT_SCOPE)
endfunction()

# Stops the configure where a target reaches past another module's interface: by naming a source
# folder other than its own (or one below it) as an include directory, or by linking the internals
# of a module it is not part of.
function(tavrin_check_module_boundaries)
  _tavrin_collect_targets(${PROJECT_SOURCE_DIR} targets)
  get_property(internals GLOBAL PROPERTY TAVRIN_INTERNALS_TARGETS)
  set(problems)
  foreach(target IN LISTS targets)
    get_target_property(own_dir ${target} SOURCE_DIR)
    set(directories)
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(value ${target} ${property})
      if(value)
        list(APPEND directories ${value})
      endif()
    endforeach()
    foreach(directory IN LISTS directories)
      string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" directory "${directory}")
      if(directory MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH directory BASE_DIRECTORY ${own_dir} NORMALIZE)
      _tavrin_is_under(${directory} ${PROJECT_SOURCE_DIR} in_sources)
      _tavrin_is_under(${directory} ${PROJECT_BINARY_DIR} in_build)
      _tavrin_is_under(${directory} ${own_dir} in_own)
      if(in_sources AND NOT in_build AND NOT in_own)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${directory})
        list(APPEND problems "${target} includes from ${shown}/, outside its folder: link a target instead")
      endif()
    endforeach()

    set(linked)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${target} ${property})
      if(value)
        list(APPEND linked ${value})
      endif()
    endforeach()
    foreach(library IN LISTS linked)
      if(library IN_LIST internals AND NOT library STREQUAL target)
        get_target_property(module_dir ${library} TAVRIN_MODULE_DIR)
        _tavrin_is_under(${own_dir} ${module_dir} in_module)
        if(NOT in_module)
          file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${module_dir})
          list(APPEND problems "${target} links ${library}, which only ${shown}/ may use: include its public headers instead")
        endif()
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " problems)
    message(FATAL_ERROR "Module boundaries crossed:\n  ${problems}\n"
                        "A module's other headers are its own; see ARCHITECTURE.md on public headers.")
  endif()
endfunction()

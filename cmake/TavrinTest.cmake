# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

# The one way a test suite is added, and the check that none disappears without a word.

# tavrin_add_test(<module>.<suite>
#     SOURCES <file>...                builds <module>_<suite>_test from these and runs it
#   | COMMAND <program> [<arg>...]     runs a program that is not built here (a script, node, a
#                                      binary another suite built)
#   [LIBRARIES <target>...]            what the built test links (tavrin_warnings always)
#   [ARGS <arg>...]                    arguments after the built test's path
#   [WRAPPER <program> [<arg>...]]     runs the test under it (scripts/with-secret-service)
#   [LABELS <label>...] [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>] [RUN_SERIAL]
#   [WORKING_DIRECTORY <dir>])
function(tavrin_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RUN_SERIAL" "TIMEOUT;WORKING_DIRECTORY"
                        "SOURCES;COMMAND;LIBRARIES;ARGS;WRAPPER;LABELS;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavrin_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT name MATCHES "^([a-z0-9]+)\\.([A-Za-z0-9.-]+)$")
    message(FATAL_ERROR "tavrin_add_test: '${name}' is not <module>.<suite>")
  endif()
  set(target ${CMAKE_MATCH_1}_${CMAKE_MATCH_2}_test)
  if(arg_SOURCES AND arg_COMMAND)
    message(FATAL_ERROR "tavrin_add_test(${name}): SOURCES or COMMAND, not both")
  endif()
  if(arg_SOURCES)
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} tavrin_warnings)
    set(command $<TARGET_FILE:${target}> ${arg_ARGS})
  elseif(arg_COMMAND)
    set(command ${arg_COMMAND})
  else()
    message(FATAL_ERROR "tavrin_add_test(${name}): needs SOURCES or COMMAND")
  endif()
  if(arg_WORKING_DIRECTORY)
    add_test(NAME ${name} COMMAND ${arg_WRAPPER} ${command} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${name} COMMAND ${arg_WRAPPER} ${command})
  endif()
  set(properties)
  if(arg_LABELS)
    list(APPEND properties LABELS "${arg_LABELS}")
  endif()
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_RUN_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(properties)
    set_tests_properties(${name} PROPERTIES ${properties})
  endif()
endfunction()

function(_tavrin_collect_tests directory out)
  get_property(tests DIRECTORY ${directory} PROPERTY TESTS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _tavrin_collect_tests(${child} child_tests)
    list(APPEND tests ${child_tests})
  endforeach()
  set(${out} ${tests} PARENT_SCOPE)
endfunction()

# The suites a full build registers are listed in tests/suites. A suite that no longer registers
# (a renamed file, a lost subdirectory) or one that is new stops the configure, so the list of what
# runs only changes on purpose.
function(tavrin_check_test_suites)
  if(NOT (TAVRIN_BUILD_TESTS AND TAVRIN_BUILD_NOTCH AND TAVRIN_BUILD_BRIDGE))
    return()
  endif()
  _tavrin_collect_tests(${PROJECT_SOURCE_DIR} registered)
  set(list_file ${PROJECT_SOURCE_DIR}/tests/suites)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} expected REGEX "^[^#]")
  set(missing ${expected})
  list(REMOVE_ITEM missing ${registered})
  set(unlisted ${registered})
  list(REMOVE_ITEM unlisted ${expected})
  if(missing OR unlisted)
    list(JOIN missing ", " missing)
    list(JOIN unlisted ", " unlisted)
    message(FATAL_ERROR "The registered test suites differ from tests/suites.\n"
                        "  listed but not registered: ${missing}\n"
                        "  registered but not listed: ${unlisted}\n"
                        "Bring back what went missing, or change tests/suites on purpose.")
  endif()
  list(LENGTH registered count)
  message(STATUS "Test suites: ${count}, as tests/suites lists")
endfunction()

# SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
# SPDX-License-Identifier: Apache-2.0

# cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator> -P run.cmake
#
# Builds the two-module fixture once per way of using another module, and checks that each way the
# module boundaries forbid stops the configure or the build, with the reason, while the allowed ones
# build. Then checks that an include climbing out of its folder fails build.includes' scan.
cmake_minimum_required(VERSION 3.25)
foreach(required SOURCE_DIR WORK_DIR GENERATOR)
  if(NOT ${required})
    message(FATAL_ERROR "run.cmake: pass -D${required}=...")
  endif()
endforeach()
set(fixture ${SOURCE_DIR}/tests/modules/fixture)
set(a_dir ${fixture}/a)

# name | expected outcome (builds, configure, build) | text the failure must show | fixture settings
set(cases
  "public|builds||-DFIXTURE_INCLUDE=A.h -DFIXTURE_LINK=a"
  "private|build|AHidden.h: No such file|-DFIXTURE_INCLUDE=AHidden.h -DFIXTURE_LINK=a"
  "unlinked|build|A.h: No such file|-DFIXTURE_INCLUDE=A.h"
  "internals|configure|b links a_internals, which only a/ may use|-DFIXTURE_INCLUDE=AHidden.h -DFIXTURE_LINK=a_internals"
  "folder|configure|b includes from a/, outside its folder|-DFIXTURE_INCLUDE=AHidden.h -DFIXTURE_LINK=a -DFIXTURE_INCLUDE_DIR=${a_dir}"
  "cycle|configure|the folders link each other in a cycle|-DFIXTURE_INCLUDE=A.h -DFIXTURE_LINK=a -DFIXTURE_A_LINKS_B=ON")

set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 expected)
  list(GET fields 2 text)
  list(GET fields 3 settings)
  separate_arguments(settings UNIX_COMMAND "${settings}")
  set(build ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${build})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${build} -G ${GENERATOR}
                          -DTAVRIN_CMAKE_DIR=${SOURCE_DIR}/cmake ${settings}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(outcome configure)
  if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(outcome build)
    if(status EQUAL 0)
      set(outcome builds)
    endif()
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
  if(NOT outcome STREQUAL expected)
    list(APPEND failures "${name}: expected '${expected}', got '${outcome}':\n${output}")
  elseif(text AND NOT flat MATCHES "${text}")
    list(APPEND failures "${name}: failed as expected but without '${text}':\n${output}")
  else()
    message(STATUS "${name}: ${outcome}, as expected")
  endif()
endforeach()

# An include that climbs out of its folder is found next to the including file, past any include
# directory; the scan catches it.
set(tree ${WORK_DIR}/climbing)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/notch/b/B.cpp "#include \"../a/AHidden.h\"\n")
file(WRITE ${tree}/notch/a/AHidden.h "#pragma once\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${SOURCE_DIR}/cmake/CheckIncludes.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0 OR NOT output MATCHES "notch/b/B.cpp: #include \"../a/AHidden.h\"")
  list(APPEND failures "climbing include: the scan did not report it:\n${output}")
else()
  message(STATUS "climbing include: reported, as expected")
endif()

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()

# SPDX-License-Identifier: MIT
# The tests that ctest would run in a build tree, read from its
# CTestTestfile.cmake files as ctest reads them, GoogleTest's included, for
# suite_names.sh: a line "test NAME" for each, and "skip NAME" for each that
# ctest may count as skipped on its status, or on output other than
# GoogleTest's own "[  SKIPPED ]" line (which suite_names.sh reads in the
# run's log). Not ctest -N: it would replace the log of the run it is in.
# Usage: cmake -DBUILD_DIR=DIR -DOUT=FILE -P suite_tests.cmake
cmake_policy(VERSION 3.18)
if(NOT EXISTS ${BUILD_DIR}/CTestTestfile.cmake)
  message(FATAL_ERROR "suite_tests.cmake: ${BUILD_DIR} holds no CTestTestfile.cmake")
endif()
file(WRITE ${OUT} "")

function(add_test name)
  file(APPEND ${OUT} "test ${name}\n")
endfunction()

# Each argument read alone, as a value such as LABELS' may be a list.
function(set_tests_properties)
  set(names)
  set(at -1)
  set(skips FALSE)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    set(arg "${ARGV${i}}")
    math(EXPR next "${i} + 1")
    if(at EQUAL -1 AND arg STREQUAL "PROPERTIES")
      set(at ${i})
    elseif(at EQUAL -1)
      list(APPEND names "${arg}")
    else()
      math(EXPR key "(${i} - ${at}) % 2")
      if(key EQUAL 1 AND next LESS ARGC)
        set(value "${ARGV${next}}")
        if(arg STREQUAL "SKIP_RETURN_CODE" OR
           (arg STREQUAL "SKIP_REGULAR_EXPRESSION" AND NOT value STREQUAL "\\[  SKIPPED \\]"))
          set(skips TRUE)
        endif()
      endif()
    endif()
  endforeach()
  if(skips)
    foreach(name IN LISTS names)
      file(APPEND ${OUT} "skip ${name}\n")
    endforeach()
  endif()
endfunction()

function(subdirs)
  set(parent ${here})
  foreach(dir IN LISTS ARGV)
    set(here ${parent}/${dir})
    include(${here}/CTestTestfile.cmake OPTIONAL) # ctest passes over a folder without tests
  endforeach()
endfunction()

set(here ${BUILD_DIR})
include(${BUILD_DIR}/CTestTestfile.cmake)

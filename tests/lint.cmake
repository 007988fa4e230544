# SPDX-License-Identifier: MIT
# The static checks, as tests: clang-format, clang-tidy, cppcheck and, for
# the shell scripts, shellcheck must report nothing, configured in
# .clang-format and .clang-tidy. Every source
# file is in the compile database (the fuzz target and the benchmark too),
# so that each is checked with the flags it is built with.
sheetsize_require(clang-format clang-format)
sheetsize_require(clang-tidy clang-tidy)
sheetsize_require(cppcheck cppcheck)
sheetsize_require(shellcheck shellcheck)
if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
  message(FATAL_ERROR "SHEETSIZE_LINT needs CMAKE_EXPORT_COMPILE_COMMANDS")
endif()

file(GLOB_RECURSE lint_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
  ${PROJECT_SOURCE_DIR}/bench/*.cpp)
add_test(NAME lint.format COMMAND ${CLANG_FORMAT} --dry-run --Werror ${lint_sources})

list(FILTER lint_sources INCLUDE REGEX "\\.cpp$") # headers are checked where included
foreach(source IN LISTS lint_sources)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${source})
  add_test(NAME lint.tidy.${name}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lint_tidy.sh ${CLANG_TIDY} ${PROJECT_BINARY_DIR} ${source})
endforeach()

# From 2.11 cppcheck cuts its analysis short unless told otherwise, and says so.
execute_process(COMMAND ${CPPCHECK} --version OUTPUT_VARIABLE cppcheck_version)
string(REGEX MATCH "[0-9]+\\.[0-9]+" cppcheck_version "${cppcheck_version}")
if(cppcheck_version VERSION_GREATER_EQUAL 2.11)
  set(cppcheck_level --check-level=exhaustive)
endif()
add_test(NAME lint.cppcheck
  COMMAND ${CPPCHECK} --quiet --error-exitcode=1 --inline-suppr ${cppcheck_level}
          --enable=warning,style,performance,portability --suppress=missingIncludeSystem
          --library=googletest --library=posix --library=gnu
          --project=${PROJECT_BINARY_DIR}/compile_commands.json)

add_test(NAME lint.shellcheck
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lint_shell.sh ${SHELLCHECK} ${PROJECT_SOURCE_DIR})

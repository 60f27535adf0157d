# Hooks the import benchmark's own programs into a separate build of the
# project, without touching the project's CMake files. bench/run_bench.sh
# configures its build directory with
#
#   -DCMAKE_PROJECT_impvnd_INCLUDE=<this file>
#
# CMake reads this file right after the project() call of the top-level
# CMakeLists.txt. The programs need the project's libraries, which are only
# defined further down, so their definitions are included at the end of the
# top-level directory (a deferred call), when every library target exists
# and the top level's include path and compile options apply.
#
# (A deferred call expands its arguments when it runs, hence the variable:
# CMAKE_CURRENT_LIST_DIR is this folder only now.)
set(IMPVND_BENCH_COMPARE_DIR ${CMAKE_CURRENT_LIST_DIR}/compare)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${IMPVND_BENCH_COMPARE_DIR}/targets.cmake)

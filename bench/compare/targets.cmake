# Programs of the import benchmark. Included at the end of the top-level
# directory of a build made by bench/run_bench.sh (see bench/import_bench.cmake);
# never part of the main build or of ctest. They land in the build's bin/.

find_package(SQLite3 REQUIRED)
set(dir ${IMPVND_BENCH_COMPARE_DIR})

# Writes the seeded vendor sheets in code page 874.
add_executable(bench-gen-sheet ${dir}/gen_sheet.cpp)
target_link_libraries(bench-gen-sheet PRIVATE impvnd_platform)

# Runs a command and reports its wall time, CPU time, peak RSS and I/O counters.
add_executable(bench-measure ${dir}/measure.cpp)

# Loads a sheet into the grid and checks its header, timing the load alone.
add_executable(bench-sheet-load ${dir}/sheet_load.cpp)
target_link_libraries(bench-sheet-load PRIVATE impvnd_sheet impvnd_platform)

# The same rows stored through SQLite.
add_executable(bench-sqlite-import ${dir}/sqlite_import.cpp)
target_link_libraries(bench-sqlite-import PRIVATE impvnd_import impvnd_ui SQLite::SQLite3)

# The bare I/O of the locking protocol per row, without any B-tree work.
add_executable(bench-floor-import ${dir}/floor_import.cpp)
target_link_libraries(bench-floor-import PRIVATE impvnd_import impvnd_ui)

# The shared-folder model: a preload library that delays and counts every file
# system call on the files under one folder (bench/run_bench.sh --share).
add_library(bench-share-delay SHARED ${dir}/share_delay.cpp)
set_target_properties(bench-share-delay PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_libraries(bench-share-delay PRIVATE ${CMAKE_DL_LIBS})

# How exactly this machine sleeps for a short time (the model's delay).
add_executable(bench-sleep-check ${dir}/sleep_check.cpp)

# Another program using the vendor file beside the import: lock attempts per
# operation, or the time an open takes (bench/run_bench.sh --share).
add_executable(bench-colleague ${dir}/colleague.cpp)
target_link_libraries(bench-colleague PRIVATE impvnd_isam impvnd_platform)

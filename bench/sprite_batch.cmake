# Our sprite batch against SDL's own fastest ways to draw the same sprites on
# the same software renderer: a ratio measured side by side, never a timed test.
add_executable(bench-sprite-batch ${CMAKE_CURRENT_LIST_DIR}/sprite_batch.cpp)
zobbo_warnings(bench-sprite-batch)
target_include_directories(bench-sprite-batch PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(bench-sprite-batch PRIVATE zobbo_platform PkgConfig::SDL2 benchmark::benchmark)

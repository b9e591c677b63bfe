# bench-frame: milliseconds per frame of the real frame callbacks on SDL's
# software renderer at 1366 by 768 (main menu, world map, a level in play).
add_executable(bench-frame ${CMAKE_CURRENT_LIST_DIR}/frame.cpp)
zobbo_warnings(bench-frame)
target_link_libraries(bench-frame PRIVATE ${ZOBBO_LIBS})
add_dependencies(bench-frame data)

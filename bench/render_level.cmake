# zobbo-render-level: a level file drawn by the real board into a PNG,
# headless, with SDL's software renderer.
add_executable(zobbo-render-level ${CMAKE_CURRENT_LIST_DIR}/render_level.cpp)
zobbo_warnings(zobbo-render-level)
target_link_libraries(zobbo-render-level PRIVATE ${ZOBBO_LIBS})
add_dependencies(zobbo-render-level data)

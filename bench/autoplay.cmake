# zobbo-autoplay: plays level files to their end on the real board, choosing
# moves with the board's own move search and feeding them through the
# board's pointer input at a fixed frame time.
add_executable(zobbo-autoplay ${CMAKE_CURRENT_LIST_DIR}/autoplay.cpp)
zobbo_warnings(zobbo-autoplay)
target_link_libraries(zobbo-autoplay PRIVATE ${ZOBBO_LIBS})
if(TARGET data)
  add_dependencies(zobbo-autoplay data)
endif()

# Every generated level must play to an end (won, failed or out of moves).
set(autoplay_levels)
foreach(i RANGE 159)
  list(APPEND autoplay_levels Data/levels/level${i}.zob)
endforeach()
add_test(NAME autoplay.AllLevelsPlayToAnEnd
  COMMAND zobbo-autoplay --seed 20261219 ${autoplay_levels}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(autoplay.AllLevelsPlayToAnEnd PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null"
  TIMEOUT 1500)

# zobbo-autoplay: plays level files to their end on the real board, choosing
# moves with the board's own move search and feeding them through the
# board's pointer input at a fixed frame time.
add_executable(zobbo-autoplay ${CMAKE_CURRENT_LIST_DIR}/autoplay.cpp)
zobbo_warnings(zobbo-autoplay)
target_link_libraries(zobbo-autoplay PRIVATE ${ZOBBO_LIBS})
add_dependencies(zobbo-autoplay data)

# Every generated level must play to an end (won, failed or out of moves),
# and none of its settles may need the board's watch to cut it short.
set(autoplay_levels)
foreach(i RANGE 159)
  list(APPEND autoplay_levels Data/levels/level${i}.zob)
endforeach()
add_test(NAME autoplay.AllLevelsPlayToAnEnd
  COMMAND zobbo-autoplay --seed 20261219 --strict-settle ${autoplay_levels}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(autoplay.AllLevelsPlayToAnEnd PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null"
  TIMEOUT 1500)

# Every level file kept from fuzzing (however it was made) must end: refused
# at load, or played to won, failed or out of moves; never left unfinished.
file(GLOB fuzz_levels CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/regressions/level/*)
if(fuzz_levels)
  add_test(NAME autoplay.FuzzedLevelsEnd
    COMMAND zobbo-autoplay --seed 7 --max-moves 4 ${fuzz_levels}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # A refused file exits 1 by design; the total line shows every file was
  # taken to its end.
  set_tests_properties(autoplay.FuzzedLevelsEnd PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null"
    PASS_REGULAR_EXPRESSION "levels=[0-9]+ moves="
    FAIL_REGULAR_EXPRESSION "result=unfinished"
    TIMEOUT 600)
endif()

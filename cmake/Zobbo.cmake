# Shared helpers for the subsystem CMakeLists.txt files.

function(zobbo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# zobbo_library(NAME [DEPS lib...]): a static library of every .cpp in the
# current folder, with src/ on the include path.
function(zobbo_library name)
  cmake_parse_arguments(ZL "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A subsystem folder may be created before its first source lands.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "")
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  zobbo_warnings(${name})
  if(ZL_DEPS)
    target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  endif()
endfunction()

# zobbo_test(NAME SOURCES... DEPS lib...): one GoogleTest executable whose
# tests CTest discovers. Tests run in the build folder so they find Data/.
function(zobbo_test name)
  cmake_parse_arguments(ZT "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ZT_SOURCES})
  zobbo_warnings(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(TARGET data)
    add_dependencies(${name} data)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;ZOBBO_SOURCE_DIR=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp"
    DISCOVERY_TIMEOUT 60)
endfunction()

# zobbo_test_folder(DEPS lib...): every *_test.cpp in the current folder
# becomes one test executable, test_<folder>_<name>, linked with DEPS and the
# shared test support library.
function(zobbo_test_folder)
  cmake_parse_arguments(ZF "" "" "DEPS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    zobbo_test(test_${folder}_${stem} SOURCES ${t} DEPS zobbo_testsupport ${ZF_DEPS})
  endforeach()
endfunction()

# zobbo_layer_check(): the layer_order test, which fails when a subsystem
# library links or a subsystem source includes a layer above its own
# (ZOBBO_LAYERS, lowest first), and layer_order_finds_faults, which runs the
# same check over a small tree that breaks both rules.
function(zobbo_layer_check)
  find_program(ZOBBO_CXXFILT c++filt)
  set(layer_file ${CMAKE_BINARY_DIR}/layers.cmake)
  set(content "set(LAYERS ${ZOBBO_LAYERS})\nset(NM \"${CMAKE_NM}\")\nset(CXXFILT \"${ZOBBO_CXXFILT}\")\n")
  foreach(sub ${ZOBBO_LAYERS})
    if(TARGET zobbo_${sub})
      get_target_property(deps zobbo_${sub} LINK_LIBRARIES)
      if(NOT deps)
        set(deps "")
      endif()
      string(APPEND content "set(LAYER_DEPS_${sub} \"${deps}\")\n")
      string(APPEND content "set(LAYER_LIB_${sub} \"$<TARGET_FILE:zobbo_${sub}>\")\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${layer_file} CONTENT "${content}")
  add_test(NAME layer_order
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYER_FILE=${layer_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  set(fixture ${CMAKE_SOURCE_DIR}/tests/layers)
  set(fixture_file ${CMAKE_BINARY_DIR}/layers_fixture.cmake)
  set(content "include(${fixture}/layers.cmake)\nset(NM \"${CMAKE_NM}\")\nset(CXXFILT \"${ZOBBO_CXXFILT}\")\n")
  foreach(sub low mid high)
    file(GLOB srcs ${fixture}/src/${sub}/*.cpp)
    add_library(layers_fixture_${sub} STATIC ${srcs})
    target_include_directories(layers_fixture_${sub} PRIVATE ${fixture}/src)
    string(APPEND content "set(LAYER_LIB_${sub} \"$<TARGET_FILE:layers_fixture_${sub}>\")\n")
  endforeach()
  file(GENERATE OUTPUT ${fixture_file} CONTENT "${content}")
  add_test(NAME layer_order_finds_faults
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${fixture} -DLAYER_FILE=${fixture_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  set_tests_properties(layer_order_finds_faults PROPERTIES PASS_REGULAR_EXPRESSION
    "low links zobbo_high: high is not below low.*src/low/Low.cpp: low includes high/High.h, from the higher layer high.*low needs High\\(\\), defined in the higher layer high.*3 layer faults")
endfunction()

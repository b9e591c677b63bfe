# Fails when a subsystem reaches up: a layer's library that links a higher
# layer's library, or a source of a layer that includes a higher layer's
# header. Run with cmake -P:
#   -DSOURCE_DIR=<tree holding src/<layer>/>
#   -DLAYER_FILE=<file that sets LAYERS, lowest first, and LAYER_DEPS_<layer>>
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LAYER_FILE)
  message(FATAL_ERROR "CheckLayers.cmake needs -DSOURCE_DIR and -DLAYER_FILE")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)
include(${LAYER_FILE})

set(faults 0)
function(report text)
  message("${text}")
  math(EXPR n "${faults} + 1")
  set(faults ${n} PARENT_SCOPE)
endfunction()

set(rank 0)
foreach(layer ${LAYERS})
  set(rank_${layer} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

foreach(layer ${LAYERS})
  foreach(dep ${LAYER_DEPS_${layer}})
    if(NOT dep MATCHES "^zobbo_(.+)$")
      continue()
    endif()
    set(other ${CMAKE_MATCH_1})
    if(DEFINED rank_${other} AND NOT rank_${other} LESS rank_${layer})
      report("${layer} links ${dep}: ${other} is not below ${layer}")
    endif()
  endforeach()

  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/src/${layer}/*.h ${SOURCE_DIR}/src/${layer}/*.cpp)
  list(SORT sources)
  foreach(source ${sources})
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" other "${header}")
      if(DEFINED rank_${other} AND rank_${other} GREATER rank_${layer})
        report("${source}: ${layer} includes ${header}, from the higher layer ${other}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} layer faults (the order, lowest first: ${LAYERS})")
endif()
message("layers in order: ${LAYERS}")

# One static library per layer, and a build step that refuses upward includes.
#
#   vexlot_layer(<layer> <target> [GLOB patterns...] [EXCLUDE regex...]
#                [PUBLIC deps...] [PRIVATE deps...] [INTERNAL headers...])
#
# makes <target> from the sources of the current folder (recursive; GLOB narrows, EXCLUDE drops
# paths matching a regex, such as a sub-folder that is a layer of its own) and links the
# dependencies. Linking alone does not stop an upward include (every target sees the whole source
# tree, and a header-only include needs no symbol), so each layer also gets a check that runs before
# its sources compile: every `#include "folder/..."` of the layer's files must name its own layer or
# one it may use. The layers it may use are read off the declared dependencies: those linked here,
# plus what PUBLIC dependencies pass on (as with CMake's own usage requirements).
#
# INTERNAL lists the layer's own headers (relative to its folder): the line between what a layer
# offers and its insides, as a library's include/ stands beside its src/. Every other header of
# the layer is what it offers. The check refuses an include of another layer's internal header,
# as it refuses an upward one. Layers are declared lowest first, so each check knows the internals
# of every layer it may include.
#
# A layer's folders are mapped in cmake/check_layer.cmake; add new layers there too.

set(VEXLOT_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)

function(vexlot_layer layer target)
  cmake_parse_arguments(PARSE_ARGV 2 L "" "" "GLOB;EXCLUDE;PUBLIC;PRIVATE;INTERNAL")
  foreach(h ${L_INTERNAL})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${h})
      message(FATAL_ERROR "vexlot_layer(${layer}): the internal header ${h} is not in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    file(RELATIVE_PATH internal ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${h})
    set_property(GLOBAL APPEND PROPERTY VEXLOT_INTERNAL_HEADERS ${internal})
  endforeach()
  get_property(internal_headers GLOBAL PROPERTY VEXLOT_INTERNAL_HEADERS)
  if(NOT L_GLOB)
    set(L_GLOB *.cpp *.h)
  endif()
  set(patterns)
  foreach(g ${L_GLOB})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${g})
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${patterns})
  foreach(rx ${L_EXCLUDE})
    list(FILTER files EXCLUDE REGEX "${rx}")
  endforeach()
  list(SORT files)
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A layer whose issue has not filled it yet: an empty library keeps its consumers linking.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()

  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE} vexlot_warnings)

  # The layers this one may include: itself, every layer it links, and what their PUBLIC
  # dependencies pass on.
  set(allowed ${layer})
  set(passed_on ${layer})
  foreach(kind PUBLIC PRIVATE)
    foreach(dep ${L_${kind}})
      if(TARGET ${dep})
        get_target_property(dep_layers ${dep} VEXLOT_LAYER_PASSES_ON)
        if(dep_layers)
          list(APPEND allowed ${dep_layers})
          if(kind STREQUAL "PUBLIC")
            list(APPEND passed_on ${dep_layers})
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  list(REMOVE_DUPLICATES passed_on)
  set_target_properties(${target} PROPERTIES VEXLOT_LAYER ${layer} VEXLOT_LAYER_PASSES_ON "${passed_on}")

  set(dir ${CMAKE_BINARY_DIR}/layers)
  set(config ${dir}/${layer}.cmake)
  string(JOIN "\n" file_lines ${files})
  file(WRITE ${dir}/${layer}.files "${file_lines}\n")
  file(WRITE ${config}
    "set(LAYER ${layer})\nset(ALLOWED ${allowed})\nset(SOURCE_ROOT ${CMAKE_SOURCE_DIR})\n"
    "set(FILE_LIST ${dir}/${layer}.files)\nset(STAMP ${dir}/${layer}.ok)\n"
    "set(INTERNAL_HEADERS ${internal_headers})\n")
  add_custom_command(
    OUTPUT ${dir}/${layer}.ok
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P ${VEXLOT_LAYER_CHECK_SCRIPT}
    DEPENDS ${files} ${VEXLOT_LAYER_CHECK_SCRIPT} ${config}
    COMMENT "Checking the includes of layer ${layer}"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${dir}/${layer}.ok)
  add_dependencies(${target} ${target}_layer_check)
endfunction()

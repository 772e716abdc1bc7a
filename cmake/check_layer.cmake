# Refuses an include that points up the layers, or into another layer's internals. Run by the
# build, one layer at a time:
#   cmake -DCONFIG=<build>/layers/<layer>.cmake -P cmake/check_layer.cmake
# CONFIG sets LAYER, ALLOWED (the layers it may include), SOURCE_ROOT, FILE_LIST, STAMP and
# INTERNAL_HEADERS (the headers lower layers keep to themselves, from the root).
# FILE_LIST_OVERRIDE and SOURCE_ROOT_OVERRIDE point the same check at other files (the test does).
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})
if(DEFINED FILE_LIST_OVERRIDE)
  set(FILE_LIST ${FILE_LIST_OVERRIDE})
  unset(STAMP)
endif()
if(DEFINED SOURCE_ROOT_OVERRIDE)
  set(SOURCE_ROOT ${SOURCE_ROOT_OVERRIDE})
endif()

# The layer of an include path, by its folder; empty for paths outside the layers.
# Longer folders first: engine/render/ is its own layer inside engine/.
function(layer_of path out)
  set(result "")
  if(path MATCHES "^engine/render/")
    set(result render)
  elseif(path MATCHES "^engine/")
    set(result engine)
  elseif(path MATCHES "^sdk/[^/]+/sandbox/")
    set(result sdk_sandbox)
  elseif(path MATCHES "^sdk/")
    set(result sdk)
  elseif(path MATCHES "^(lot|state|gameplay|ads|services|ui)/")
    set(result ${CMAKE_MATCH_1})
  elseif(path MATCHES "^app/levels/")
    set(result levels)
  elseif(path MATCHES "^app/lib/")
    set(result app)
  elseif(path MATCHES "^app/")
    set(result programs)
  elseif(path MATCHES "^(tests|bench|fuzz)/")
    set(result ${CMAKE_MATCH_1})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

file(STRINGS ${FILE_LIST} files)
string(JOIN ", " allowed_text ${ALLOWED})
set(failures "")
foreach(file ${files})
  if(NOT EXISTS ${file})
    continue()  # removed since the last configure; the re-run of CMake catches up
  endif()
  file(RELATIVE_PATH shown ${SOURCE_ROOT} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(included ${CMAKE_MATCH_1})
      layer_of(${included} target_layer)
      if(NOT target_layer STREQUAL "" AND NOT target_layer IN_LIST ALLOWED)
        string(APPEND failures
          "  ${shown} includes \"${included}\" (layer ${target_layer}); layer ${LAYER} may include only: ${allowed_text}\n")
      elseif(NOT target_layer STREQUAL LAYER AND included IN_LIST INTERNAL_HEADERS)
        string(APPEND failures
          "  ${shown} includes \"${included}\", internal to layer ${target_layer} (its INTERNAL headers); "
          "use what ${target_layer} offers instead\n")
      endif()
    elseif(line MATCHES "include[ \t]*<((SDL|GL/|AL/)[^>]*)>" AND NOT LAYER STREQUAL "render")
      string(APPEND failures
        "  ${shown} includes <${CMAKE_MATCH_1}>: only the render layer (engine/render/) talks to SDL, OpenGL or OpenAL\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Include across the layers' lines: layers depend downwards only, on what a layer offers "
                      "(see docs/ARCHITECTURE.md).\n${failures}")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()

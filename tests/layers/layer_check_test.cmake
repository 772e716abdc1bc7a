# The layer check the build runs before each layer compiles, pointed at a scratch tree with
# upward includes and includes of another layer's internal headers: it must fail and name the
# file, the include and the layers allowed (or the layer whose insides it reaches). Then the same
# check over the real tree must pass.
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -P tests/layers/layer_check_test.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_layer.cmake)
file(REMOVE_RECURSE ${SCRATCH})

# Writes <file> (of <layer>) with one good and one upward include, runs that layer's check on it
# and expects it to fail with every one of the given texts in its message.
function(expect_refused layer file include)
  set(dir ${SCRATCH}/${layer})
  file(WRITE ${dir}/${file} "#pragma once\n#include \"engine/ref.h\"\n  #  include \"${include}\"\n")
  file(WRITE ${dir}/files "${dir}/${file}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${BUILD_DIR}/layers/${layer}.cmake -DFILE_LIST_OVERRIDE=${dir}/files
            -DSOURCE_ROOT_OVERRIDE=${dir} -P ${check}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "layer ${layer} let ${file} include ${include}")
  endif()
  foreach(expected ${ARGN})
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "layer ${layer} refused ${file} without \"${expected}\" in:\n${err}")
    endif()
  endforeach()
endfunction()

expect_refused(gameplay gameplay/upward.cpp ads/ad_type.h
  "gameplay/upward.cpp includes \"ads/ad_type.h\" (layer ads)" "layer gameplay may include only: gameplay, lot, engine, state")
expect_refused(engine engine/upward.h ui/vexlot_ui_manager.h
  "engine/upward.h includes \"ui/vexlot_ui_manager.h\" (layer ui)" "layer engine may include only: engine")
# The lot model is below the game it serves.
expect_refused(lot lot/upward.h gameplay/level_file.h
  "lot/upward.h includes \"gameplay/level_file.h\" (layer gameplay)" "layer lot may include only: lot, engine")
expect_refused(ads ads/upward.h ui/rewarded_video_adz.h "ads/upward.h includes \"ui/rewarded_video_adz.h\" (layer ui)")
# Game code never chooses an SDK sandbox, and only the render layer sees the window.
expect_refused(gameplay gameplay/sandbox_pick.cpp sdk/ads/sandbox/network.h "(layer sdk_sandbox)")
expect_refused(ui ui/window.cpp engine/render/window.h "(layer render)")

# A layer below is used through what it offers, never through its insides: the collision world
# behind the ray casts, the browser storage plumbing (engine/CMakeLists.txt lists them INTERNAL).
expect_refused(gameplay gameplay/inside.cpp engine/physics/physics_world.h
  "gameplay/inside.cpp includes \"engine/physics/physics_world.h\", internal to layer engine")
expect_refused(sdk_sandbox sdk/consent/sandbox/inside.cpp engine/lasting_storage.h "internal to layer engine")
expect_refused(ui ui/inside.h engine/repeated_lines.h "use what engine offers instead")

# The tree itself is clean: every layer passes.
file(GLOB configs ${BUILD_DIR}/layers/*.cmake)
if(NOT configs)
  message(FATAL_ERROR "no layer checks under ${BUILD_DIR}/layers")
endif()
foreach(config ${configs})
  execute_process(COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P ${check}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "layer check ${config} fails on the tree:\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})

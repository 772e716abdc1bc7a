# The browser build (emcmake; scripts/web.sh sets it up): the libraries come from
# VEXLOT_WEB_DEPS (SQLite and Bullet built for wasm, the header-only libraries), not from the
# system; no threads, no libcurl (the browser's fetch serves web requests).
set(VEXLOT_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for wasm (scripts/web.sh)")
set(VEXLOT_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder for the page and its files")
if(NOT VEXLOT_WEB_DEPS OR NOT EXISTS "${VEXLOT_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "the browser build needs VEXLOT_WEB_DEPS (built by scripts/web.sh)")
endif()
set(inc "${VEXLOT_WEB_DEPS}/include")
set(lib "${VEXLOT_WEB_DEPS}/lib")

add_library(SQLite::SQLite3 STATIC IMPORTED GLOBAL)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${lib}/libsqlite3.a" INTERFACE_INCLUDE_DIRECTORIES "${inc}")
add_library(vexlot_bullet_collision STATIC IMPORTED GLOBAL)
set_target_properties(vexlot_bullet_collision PROPERTIES IMPORTED_LOCATION "${lib}/libBulletCollision.a")
add_library(vexlot_bullet_math STATIC IMPORTED GLOBAL)
set_target_properties(vexlot_bullet_math PROPERTIES IMPORTED_LOCATION "${lib}/libLinearMath.a")
add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${inc}/bullet"
  INTERFACE_LINK_LIBRARIES "vexlot_bullet_collision;vexlot_bullet_math")
foreach(t nlohmann_json::nlohmann_json glm::glm CLI11::CLI11 stb::stb)
  add_library(${t} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${t} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${inc}")
endforeach()
set_target_properties(stb::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${inc}/stb")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The game throws and catches set-up errors: C++ exceptions on, everywhere.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The files as the page sees them: assets under /assets, the font where the renderer looks.
set(VEXLOT_ASSET_DIR "/assets")

# Called after app/: links the game for the page and puts the page together.
function(vexlot_web_page)
  set(fonts /usr/share/fonts/truetype/dejavu)
  set(page ${CMAKE_SOURCE_DIR}/app/web)
  # The page carries the two fonts cut down to the characters a game text can use (Latin, the
  # usual punctuation, arrows and shapes such as the play sign, and every character of
  # app::kTextCharacters: the menu's music note and gear among them): 98 kB instead of 1.47 MB, the
  # same outlines, advances and kerning pairs (no hinting: the atlas rasterises outlines). Debian's
  # fontTools does the cutting, with the system's Python that has it.
  find_program(VEXLOT_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  set(page_fonts ${CMAKE_BINARY_DIR}/page-fonts)
  set(font_chars "U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2190-2199,U+21BB,U+25A0-25FF,U+2605,U+2699,U+266A,U+2713,U+FFFD")
  set(cut_fonts)
  foreach(face DejaVuSans DejaVuSans-Bold)
    add_custom_command(OUTPUT ${page_fonts}/${face}.ttf
      COMMAND ${CMAKE_COMMAND} -E make_directory ${page_fonts}
      COMMAND ${VEXLOT_SYSTEM_PYTHON} -m fontTools.subset ${fonts}/${face}.ttf --unicodes=${font_chars}
              --layout-features=kern --legacy-kern --no-hinting --drop-tables+=MATH,FFTM --output-file=${page_fonts}/${face}.ttf
      DEPENDS ${fonts}/${face}.ttf
      COMMENT "The page's ${face}")
    list(APPEND cut_fonts ${page_fonts}/${face}.ttf)
  endforeach()
  add_custom_target(vexlot_page_fonts DEPENDS ${cut_fonts})
  add_dependencies(vexlot vexlot_page_fonts)
  set_property(TARGET vexlot APPEND PROPERTY LINK_DEPENDS ${cut_fonts})
  target_link_options(vexlot PRIVATE
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFETCH=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS,ENV,ccall -sINVOKE_RUN=1 -sEXIT_RUNTIME=0
    --pre-js ${page}/pre.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${page_fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${page_fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  set_property(TARGET vexlot APPEND PROPERTY LINK_DEPENDS ${page}/pre.js)
  # The assets are packed when the game links: a changed scene or level links it again.
  file(GLOB_RECURSE packed_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET vexlot APPEND PROPERTY LINK_DEPENDS ${packed_assets})
  # "probe" is the file the page's connectivity probe asks its own server for (no service worker
  # keeps it: offline, the probe fails as it should).
  # The icons, the manifest, the list of files with their sizes and hashes, and the service
  # worker with that list are made from the copied files (scripts/web_page.py).
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_target(vexlot_web ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXLOT_WEB_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:vexlot>/vexlot.js $<TARGET_FILE_DIR:vexlot>/vexlot.wasm
            $<TARGET_FILE_DIR:vexlot>/vexlot.data ${page}/index.html ${page}/loader.js ${page}/probe ${VEXLOT_WEB_OUT}/
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/web_page.py --out ${VEXLOT_WEB_OUT} --page ${page}
            --scene ${CMAKE_SOURCE_DIR}/assets/scenes/start.json
    DEPENDS vexlot ${page}/index.html ${page}/loader.js ${page}/probe ${page}/sw.js ${CMAKE_SOURCE_DIR}/scripts/web_page.py
            ${CMAKE_SOURCE_DIR}/assets/scenes/start.json
    COMMENT "The page in ${VEXLOT_WEB_OUT}")
endfunction()

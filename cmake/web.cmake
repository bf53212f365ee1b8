# The browser build (emscripten): `make web` configures it through the `web` preset with
# AL_WEB_DEPS (the prefix tools/web_deps.sh built) and AL_SOUNDS_DIR (the clips the desktop
# build made: the sound tool runs on the build machine, not in the page).
#
# It writes the page into AL_WEB_OUT: index.html, assemblyline.js, assemblyline.wasm and two
# data files (below) of the assets, the clips and the label font (cut to the glyphs the game
# draws, cmake/label_font.cmake); the web app manifest, its icons (AL_WEB_ICONS_DIR, made by the
# desktop build's render_icons from our SVG), the picture shown while the phone stands upright, and
# the service worker sw.js that keeps all of these for offline starts. Any static file server
# serves it as it is: the build has no threads, so the page needs no special headers.

set(AL_WEB_DEPS "" CACHE PATH "Prefix of the browser build's libraries (tools/web_deps.sh)")
set(AL_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Folder the page is written to")
set(AL_WEB_BENCH_OUT "${CMAKE_SOURCE_DIR}/build/web-bench" CACHE PATH
    "Folder of the bare page the first-frame bench compares the game with")
if(NOT AL_WEB_DEPS OR NOT EXISTS "${AL_WEB_DEPS}/lib/cmake/SDL2")
    message(FATAL_ERROR "AL_WEB_DEPS must name the prefix tools/web_deps.sh built (make web)")
endif()
if(NOT AL_WEB_ICONS_DIR OR NOT EXISTS "${AL_WEB_ICONS_DIR}/icon-512.png")
    message(FATAL_ERROR "AL_WEB_ICONS_DIR must name the folder of the icons the desktop build made")
endif()
if(NOT AL_WEB_GROUND_FILE OR NOT EXISTS "${AL_WEB_GROUND_FILE}")
    message(FATAL_ERROR "AL_WEB_GROUND_FILE must name the title's ground the desktop build wrote")
endif()
if(NOT AL_SOUNDS_DIR OR NOT EXISTS "${AL_SOUNDS_DIR}")
    message(FATAL_ERROR "AL_SOUNDS_DIR must name the folder of the clips the desktop build made")
endif()

# Emscripten's toolchain searches only the find root. The prefix goes first: emscripten's own
# sysroot has an SDL2 package too, which stands for the port it cannot download.
list(PREPEND CMAKE_FIND_ROOT_PATH "${AL_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${AL_WEB_DEPS}")

# The JSON library is header-only; its headers alone are put on the path, not the rest of
# /usr/include, which belongs to the build machine's C library.
find_path(AL_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH)
if(NOT AL_NLOHMANN_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/include")
file(CREATE_LINK "${AL_NLOHMANN_INCLUDE}/nlohmann" "${CMAKE_BINARY_DIR}/include/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/include")

# A prefix of other flags or versions (the cache key changed): find the packages afresh.
foreach(pkg SDL2 SDL2_image SDL2_ttf SDL2_mixer)
    if(DEFINED ${pkg}_DIR AND NOT ${pkg}_DIR MATCHES "^${AL_WEB_DEPS}")
        unset(${pkg}_DIR CACHE)
    endif()
endforeach()
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
if(NOT SDL2_DIR MATCHES "^${AL_WEB_DEPS}")
    message(FATAL_ERROR "SDL2 was found in ${SDL2_DIR}, not in AL_WEB_DEPS")
endif()
# The static libraries by their full paths (their imported targets): a bare -lSDL2_mixer
# would quietly become emscripten's own port, which it cannot download.
set(AL_WEB_SDL_LIBRARIES SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
                         SDL2_mixer::SDL2_mixer-static SDL2::SDL2-static)
# emcc's own include path holds the headers of SDL 1: SDL.h must come from the prefix.
set(AL_WEB_SDL_INCLUDE "${AL_WEB_DEPS}/include/SDL2")

# The page is built for size (-Os), but with the compiler's inlining: emcc turns inlining off
# (-fno-inline-functions) for every file it compiles at -Os, so each small helper (a JSON
# parser's step, an accessor, a pixel's blend) would stay a call. Those calls cost the first
# frame about 15 ms of the start's cold code for about 20 kB of gzipped code.
add_compile_options(-finline-functions)

# Link settings every page of ours shares.
set(AL_WEB_LINK_OPTIONS
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # SDL's sound and main loop call these; without them the page stops at Mix_OpenAudio.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/platform/web/library_funcs.json")

# The page's data comes in two parts, each file in one of them. The title's part is packed at
# link into assemblyline.data: the settings, every scene, the pictures the title's scene names,
# the label font and the title's ground (AL_WEB_GROUND_FILE, written by the desktop build's
# ground_hint from the title's data); the page's first frame waits for it alone. The rest, every other
# picture and every sound, goes into assemblyline-rest.data (with its loader,
# assemblyline-rest.js), which the page fetches while the game starts and mounts after the
# first frame; the game loads no other scene and plays no sound before it is there.
set(AL_TITLE_SCENE "${AL_ASSETS_DIR}/scenes/scene00.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${AL_TITLE_SCENE}")
file(READ "${AL_TITLE_SCENE}" title_text)
string(REGEX MATCHALL "\"[A-Za-z0-9_]+\"" title_words "${title_text}")
file(GLOB AL_WEB_PICTURES CONFIGURE_DEPENDS "${AL_ASSETS_DIR}/sprites/*.svg")
set(AL_WEB_TITLE_PICTURES "")
set(AL_WEB_REST_PICTURES "")
foreach(picture IN LISTS AL_WEB_PICTURES)
    get_filename_component(name "${picture}" NAME_WE)
    if("\"${name}\"" IN_LIST title_words)
        list(APPEND AL_WEB_TITLE_PICTURES "${picture}")
    else()
        list(APPEND AL_WEB_REST_PICTURES "${picture}")
    endif()
endforeach()
file(GLOB AL_WEB_SOUNDS CONFIGURE_DEPENDS "${AL_SOUNDS_DIR}/*.ogg")
find_file(AL_FILE_PACKAGER file_packager.py
          PATHS "${EMSCRIPTEN_ROOT_PATH}/tools" /usr/share/emscripten/tools NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(NOT AL_FILE_PACKAGER)
    message(FATAL_ERROR "emscripten's tools/file_packager.py not found")
endif()

# Makes `target` the game's page: its files into AL_WEB_OUT, the title's data packed at link.
function(al_web_page target)
    # SHELL: keeps each option with its value (CMake drops repeated options otherwise).
    set(data_options
        "SHELL:--preload-file \"${AL_ASSETS_DIR}/settings.json@/assets/settings.json\""
        "SHELL:--preload-file \"${AL_ASSETS_DIR}/scenes@/assets/scenes\""
        "SHELL:--preload-file \"${AL_LABEL_FONT}@/fonts/labels.ttf\""
        "SHELL:--preload-file \"${AL_WEB_GROUND_FILE}@/assets/ground.txt\""
        "SHELL:--exclude-file \"*.md\"")
    foreach(picture IN LISTS AL_WEB_TITLE_PICTURES)
        get_filename_component(name "${picture}" NAME)
        list(APPEND data_options "SHELL:--preload-file \"${picture}@/assets/sprites/${name}\"")
    endforeach()
    target_link_options(${target} PRIVATE ${AL_WEB_LINK_OPTIONS} ${data_options})
    # The data file is made by the link: a changed scene, title picture or font links again.
    file(GLOB scenes CONFIGURE_DEPENDS "${AL_ASSETS_DIR}/scenes/*")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${scenes} ${AL_WEB_TITLE_PICTURES}
                 "${AL_ASSETS_DIR}/settings.json" "${AL_LABEL_FONT}" "${AL_WEB_GROUND_FILE}"
                 "${CMAKE_SOURCE_DIR}/platform/web/library_funcs.json")
    add_dependencies(${target} al_label_font)

    set(rest_files "")
    foreach(picture IN LISTS AL_WEB_REST_PICTURES)
        get_filename_component(name "${picture}" NAME)
        list(APPEND rest_files "${picture}@/assets/sprites/${name}")
    endforeach()
    foreach(sound IN LISTS AL_WEB_SOUNDS)
        get_filename_component(name "${sound}" NAME)
        list(APPEND rest_files "${sound}@/sounds/${name}")
    endforeach()
    add_custom_command(
        OUTPUT "${AL_WEB_OUT}/assemblyline-rest.data" "${AL_WEB_OUT}/assemblyline-rest.js"
        COMMAND "${Python3_EXECUTABLE}" "${AL_FILE_PACKAGER}" assemblyline-rest.data
                --preload ${rest_files} --js-output=assemblyline-rest.js
        WORKING_DIRECTORY "${AL_WEB_OUT}"
        DEPENDS ${AL_WEB_REST_PICTURES} ${AL_WEB_SOUNDS} "${AL_TITLE_SCENE}"
        COMMENT "Packing the rest of the page's data"
        VERBATIM)
    add_custom_target(${target}_rest_data ALL DEPENDS "${AL_WEB_OUT}/assemblyline-rest.data")
    add_dependencies(${target} ${target}_rest_data)

    set_target_properties(${target} PROPERTIES SUFFIX ".js"
                          RUNTIME_OUTPUT_DIRECTORY "${AL_WEB_OUT}")
    configure_file("${CMAKE_SOURCE_DIR}/platform/web/index.html" "${AL_WEB_OUT}/index.html"
                   COPYONLY)

    # The rest of the page, then its service worker with the hashes of every file, made again
    # whenever any of them changes (the game's files change with each link).
    set(web "${CMAKE_SOURCE_DIR}/platform/web")
    set(icons icon-192.png icon-512.png icon-maskable-192.png icon-maskable-512.png
              apple-touch-icon.png)
    set(copied manifest.webmanifest rotate.svg)
    set(sources "")
    set(outputs "")
    foreach(name IN LISTS copied)
        list(APPEND sources "${web}/${name}")
        list(APPEND outputs "${AL_WEB_OUT}/${name}")
    endforeach()
    foreach(name IN LISTS icons)
        list(APPEND sources "${AL_WEB_ICONS_DIR}/${name}")
        list(APPEND outputs "${AL_WEB_OUT}/${name}")
    endforeach()
    set(files index.html assemblyline.js assemblyline.wasm assemblyline.data assemblyline-rest.data
              assemblyline-rest.js ${copied} ${icons})
    add_custom_command(
        OUTPUT "${AL_WEB_OUT}/sw.js" ${outputs}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sources} "${AL_WEB_OUT}"
        COMMAND ${CMAKE_COMMAND} -DPAGE=${AL_WEB_OUT} -DTEMPLATE=${web}/service_worker.js
                "-DFILES=${files}" -P "${web}/write_service_worker.cmake"
        DEPENDS ${target} ${sources} "${AL_WEB_OUT}/index.html" "${AL_WEB_OUT}/assemblyline-rest.data"
                "${web}/service_worker.js"
                "${web}/write_service_worker.cmake"
        COMMENT "Writing the page's service worker"
        VERBATIM)
    add_custom_target(${target}_page ALL DEPENDS "${AL_WEB_OUT}/sw.js")
endfunction()

# The first-frame bench's baseline (bench/web/bare_page.cpp): SDL2 and SDL2_image, built with
# the same libraries and settings, drawing the title's background picture from a data file of
# that picture alone.
function(al_web_bare_page)
    add_executable(bare_page "${CMAKE_SOURCE_DIR}/bench/web/bare_page.cpp")
    target_include_directories(bare_page BEFORE PRIVATE "${AL_WEB_SDL_INCLUDE}")
    target_link_libraries(bare_page PRIVATE ${AL_WEB_SDL_LIBRARIES})
    set(picture "${AL_ASSETS_DIR}/sprites/title_background.svg")
    target_link_options(bare_page PRIVATE ${AL_WEB_LINK_OPTIONS}
                        "SHELL:--preload-file \"${picture}@/title_background.svg\"")
    set_property(TARGET bare_page APPEND PROPERTY LINK_DEPENDS "${picture}")
    set_target_properties(bare_page PROPERTIES SUFFIX ".js"
                          RUNTIME_OUTPUT_DIRECTORY "${AL_WEB_BENCH_OUT}")
    configure_file("${CMAKE_SOURCE_DIR}/bench/web/bare.html" "${AL_WEB_BENCH_OUT}/index.html"
                   COPYONLY)
endfunction()

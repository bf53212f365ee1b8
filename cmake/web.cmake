# The browser build (emscripten): `make web` configures it through the `web` preset with
# AL_WEB_DEPS (the prefix tools/web_deps.sh built) and AL_SOUNDS_DIR (the clips the desktop
# build made: the sound tool runs on the build machine, not in the page).
#
# It writes the page into AL_WEB_OUT: index.html, assemblyline.js, assemblyline.wasm and one
# data file, assemblyline.data, of the assets, the clips and the label font (cut to the glyphs
# the game draws, cmake/label_font.cmake); the web app
# manifest, its icons (AL_WEB_ICONS_DIR, made by the desktop build's webicons from our SVG),
# the picture shown while the phone stands upright, and the service worker sw.js that keeps all
# of these for offline starts. Any static file server serves it as it is: the build has no
# threads, so the page needs no special headers.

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

# Link settings every page of ours shares.
set(AL_WEB_LINK_OPTIONS
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # SDL's sound and main loop call these; without them the page stops at Mix_OpenAudio.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/platform/web/library_funcs.json")

# Makes `target` the game's page: its files into AL_WEB_OUT, the data file packed at link.
function(al_web_page target)
    # SHELL: keeps each option with its value (CMake drops repeated options otherwise).
    set(data_options
        "SHELL:--preload-file \"${AL_ASSETS_DIR}@/assets\""
        "SHELL:--preload-file \"${AL_SOUNDS_DIR}@/sounds\""
        "SHELL:--preload-file \"${AL_LABEL_FONT}@/fonts/labels.ttf\""
        "SHELL:--exclude-file \"*.md\"")
    target_link_options(${target} PRIVATE ${AL_WEB_LINK_OPTIONS} ${data_options})
    # The data file is made by the link: a changed asset or clip links again.
    file(GLOB_RECURSE packed CONFIGURE_DEPENDS "${AL_ASSETS_DIR}/*" "${AL_SOUNDS_DIR}/*.ogg")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packed} "${AL_LABEL_FONT}"
                 "${CMAKE_SOURCE_DIR}/platform/web/library_funcs.json")
    add_dependencies(${target} al_label_font)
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
    set(files index.html assemblyline.js assemblyline.wasm assemblyline.data ${copied} ${icons})
    add_custom_command(
        OUTPUT "${AL_WEB_OUT}/sw.js" ${outputs}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sources} "${AL_WEB_OUT}"
        COMMAND ${CMAKE_COMMAND} -DPAGE=${AL_WEB_OUT} -DTEMPLATE=${web}/service_worker.js
                "-DFILES=${files}" -P "${web}/write_service_worker.cmake"
        DEPENDS ${target} ${sources} "${AL_WEB_OUT}/index.html" "${web}/service_worker.js"
                "${web}/write_service_worker.cmake"
        COMMENT "Writing the page's service worker"
        VERBATIM)
    add_custom_target(${target}_page ALL DEPENDS "${AL_WEB_OUT}/sw.js")
endfunction()

# The bench's baseline: the bare SDL2 program, built with the same libraries and settings.
function(al_web_bare_page)
    add_executable(bare_window "${CMAKE_SOURCE_DIR}/bench/bare_window.cpp")
    target_include_directories(bare_window BEFORE PRIVATE "${AL_WEB_SDL_INCLUDE}")
    target_link_libraries(bare_window PRIVATE ${AL_WEB_SDL_LIBRARIES})
    target_link_options(bare_window PRIVATE ${AL_WEB_LINK_OPTIONS})
    set_target_properties(bare_window PROPERTIES SUFFIX ".js"
                          RUNTIME_OUTPUT_DIRECTORY "${AL_WEB_BENCH_OUT}")
    configure_file("${CMAKE_SOURCE_DIR}/bench/web/bare.html" "${AL_WEB_BENCH_OUT}/index.html"
                   COPYONLY)
endfunction()

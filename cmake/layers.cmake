# The link graph follows the include layers (tools/check_layers.sh checks the includes):
#   al_scenes -> al_drag, al_effects, al_ads;  al_drag -> al_effects;  al_effects, al_ads -> al_game
#   al_game -> al_core -> al_platform (interfaces) <- al_headless, al_sdl
# and only al_sdl links SDL; al_app wires everything together. Call once every target exists:
# a library linking anything else of ours stops the configure step, naming the edge.

# `target` may link the libraries of ours in ARGN (and outside ones, SDL excepted).
function(al_check_links target)
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
            list(APPEND links ${direct})
        endif()
    endif()
    get_target_property(exported ${target} INTERFACE_LINK_LIBRARIES)
    if(exported)
        list(APPEND links ${exported})
    endif()
    if(ARGN)
        list(JOIN ARGN ", " allowed)
        set(allowed "only ${allowed}")
    else()
        set(allowed "none")
    endif()
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link MATCHES "SDL" AND NOT target STREQUAL "al_sdl")
            message(FATAL_ERROR "forbidden link ${target} -> ${link}: only al_sdl links SDL")
        endif()
        if(link MATCHES "^al_" AND NOT link IN_LIST ARGN)
            message(FATAL_ERROR "forbidden link ${target} -> ${link}: of our libraries, "
                                "${target} may link ${allowed} (cmake/layers.cmake)")
        endif()
    endforeach()
endfunction()

function(al_check_link_layers)
    al_check_links(al_platform)
    al_check_links(al_headless al_platform)
    al_check_links(al_sdl al_platform)
    al_check_links(al_core al_platform)
    al_check_links(al_game al_core al_platform)
    al_check_links(al_effects al_game al_core al_platform)
    al_check_links(al_ads al_game al_core al_platform)
    al_check_links(al_drag al_effects al_game al_core al_platform)
    al_check_links(al_scenes al_drag al_effects al_ads al_game al_core al_platform)
endfunction()

# One place for warnings and sanitizers: every target of ours calls al_target_defaults().
function(al_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow -Wpedantic
                                             -Wno-sign-conversion
                                             # designated initialisers leave fields at their defaults on purpose
                                             -Wno-missing-field-initializers)
    # GCC 12 reports a false array-bounds fault inside std::map when the JSON library's
    # object type is built inline (GCC bug 106199 and kin); nothing of ours is behind it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds)
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    if(EMSCRIPTEN)
        # The game's failure rule catches exceptions: emscripten turns catching off unless asked.
        target_compile_options(${target} PUBLIC -fexceptions)
        target_link_options(${target} PUBLIC -fexceptions)
        # Its libc++ has only <experimental/coroutine> (core/coroutine.hpp), which warns.
        target_compile_options(${target} PRIVATE -Wno-deprecated-experimental-coroutine)
    endif()
    if(AL_SANITIZE)
        string(REPLACE ";" "," sanitizers "${AL_SANITIZE}")
        target_compile_options(${target} PUBLIC -fsanitize=${sanitizers} -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=${sanitizers})
    endif()
endfunction()

# One place for warnings and sanitizers: every target of ours calls al_target_defaults().

# Warnings as errors: CI turns it on (.ci/run exports AL_WERROR=ON, which every preset passes
# on), so a warning from either compiler fails the build; off by default so a newer compiler's
# new warning does not stop a player's or a developer's build.
option(AL_WERROR "Turn the compiler's warnings into errors" OFF)

# Sanitizers beyond AL_SANITIZE that a preset asks for where the compiler has them
# (AL_SANITIZE_EXTRA, e.g. float-cast-overflow, which "undefined" leaves out); each is tried
# once, compiling and linking, and left out with a note where it is missing.
include(CheckCXXSourceCompiles)
set(al_sanitize_extra "")
if(AL_SANITIZE AND AL_SANITIZE_EXTRA)
    foreach(extra IN LISTS AL_SANITIZE_EXTRA)
        string(MAKE_C_IDENTIFIER "AL_HAS_SANITIZE_${extra}" have)
        set(CMAKE_REQUIRED_FLAGS "-fsanitize=${extra}")
        set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=${extra}")
        check_cxx_source_compiles("int main() { return 0; }" ${have})
        unset(CMAKE_REQUIRED_FLAGS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(${have})
            list(APPEND al_sanitize_extra ${extra})
        else()
            message(STATUS "sanitizer ${extra}: not in this compiler, left out")
        endif()
    endforeach()
    string(REPLACE ";" "," al_sanitize_extra "${al_sanitize_extra}")
endif()
function(al_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow -Wpedantic
                                             -Wno-sign-conversion
                                             # designated initialisers leave fields at their defaults on purpose
                                             -Wno-missing-field-initializers)
    # GCC 12 reports a false array-bounds fault inside std::map when the JSON library's
    # object type is built inline (GCC bug 106199 and kin); nothing of ours is behind it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds)
        # With the sanitizers' instrumentation GCC 12 also reports false uninitialised reads
        # inside <regex> (the std::function of its automaton's states); the release build,
        # without instrumentation, keeps the warning for our code.
        if(AL_SANITIZE)
            target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
        endif()
    endif()
    if(AL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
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
        if(al_sanitize_extra)
            string(APPEND sanitizers ",${al_sanitize_extra}")
        endif()
        target_compile_options(${target} PUBLIC -fsanitize=${sanitizers} -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=${sanitizers})
    endif()
endfunction()

# The label font cut to the glyphs the game draws (tools/label_font.py): the texts of the scene
# files, the strings of the settings and of the code that sets labels. Made at build time into
# AL_FONTS_DIR/labels.ttf; the game, the package and the page's data file take it from there.
set(AL_LABEL_FONT_SOURCE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH
    "The full font the labels are cut from (Debian package fonts-dejavu-core)")
set(AL_FONTS_DIR "${CMAKE_BINARY_DIR}/fonts")
set(AL_LABEL_FONT "${AL_FONTS_DIR}/labels.ttf")

# Debian's own interpreter first: python3-fonttools installs there, and a python3 of another
# installation earlier on PATH would not see it.
find_program(AL_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(AL_PYTHON3 python3 NO_CMAKE_FIND_ROOT_PATH)
if(NOT AL_PYTHON3)
    message(FATAL_ERROR "python3 not found (Debian packages python3 python3-fonttools)")
endif()
execute_process(COMMAND "${AL_PYTHON3}" -c "import fontTools.subset" RESULT_VARIABLE no_fonttools
                OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools)
    message(FATAL_ERROR "${AL_PYTHON3} has no fontTools (Debian package python3-fonttools)")
endif()
if(NOT EXISTS "${AL_LABEL_FONT_SOURCE}")
    message(FATAL_ERROR "${AL_LABEL_FONT_SOURCE} is missing (Debian package fonts-dejavu-core)")
endif()

set(al_font_code_dirs "${CMAKE_SOURCE_DIR}/scenes" "${CMAKE_SOURCE_DIR}/ads"
                      "${CMAKE_SOURCE_DIR}/core")
set(al_font_inputs)
foreach(dir IN LISTS al_font_code_dirs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.hpp")
    list(APPEND al_font_inputs ${found})
endforeach()
file(GLOB scene_files CONFIGURE_DEPENDS "${AL_ASSETS_DIR}/scenes/*.json")
add_custom_command(
    OUTPUT "${AL_LABEL_FONT}"
    COMMAND "${AL_PYTHON3}" "${CMAKE_SOURCE_DIR}/tools/label_font.py"
            --font "${AL_LABEL_FONT_SOURCE}" --out "${AL_LABEL_FONT}"
            --scenes "${AL_ASSETS_DIR}/scenes" --settings "${AL_ASSETS_DIR}/settings.json"
            ${al_font_code_dirs}
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/label_font.py" "${AL_LABEL_FONT_SOURCE}"
            "${AL_ASSETS_DIR}/settings.json" ${scene_files} ${al_font_inputs}
    COMMENT "Cutting the label font to the glyphs the game draws"
    VERBATIM
)
add_custom_target(al_label_font ALL DEPENDS "${AL_LABEL_FONT}")

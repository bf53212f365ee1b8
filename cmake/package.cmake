# The Debian package `make package` makes with CPack (cpack --config CPackConfig.cmake in the
# build tree): the game in /usr/games, its data in /usr/share/assemblyline (the game looks for
# it in ../share/assemblyline from its own folder, so any prefix works), a menu entry and its
# icons. Its dependencies: the libraries dpkg-shlibdeps finds in the stripped game, and the
# three it opens at run time, which that scan cannot see (the mixer, the label font's library,
# and ALSA for quieting the mixer).

# The package's build (the package preset) is made small: besides -Os, every function and
# datum in its own section and the unused ones dropped at link; the game's logic is cheap and
# its drawing is in the SDL libraries, so little speed goes with it.
option(AL_SECTION_GC "Drop unused functions and data at link (the package preset)" OFF)
if(AL_SECTION_GC)
    foreach(target IN ITEMS al_core al_game al_effects al_drag al_ads al_scenes al_headless al_sdl al_app
                            assemblyline)
        target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    endforeach()
    target_link_options(assemblyline PRIVATE -Wl,--gc-sections)
endif()

# The menu icons, rasterised from the SVG by the game's own rasteriser at the sizes the icon
# theme wants besides the SVG itself (48 px is the one every desktop falls back on).
set(AL_ICON_SVG "${CMAKE_SOURCE_DIR}/packaging/assemblyline.svg")
set(AL_ICON_SIZES 48 128 256)
set(icon_files)
foreach(size IN LISTS AL_ICON_SIZES)
    set(png "${CMAKE_BINARY_DIR}/icons/${size}/assemblyline.png")
    add_custom_command(
        OUTPUT "${png}"
        COMMAND render_icons "${CMAKE_BINARY_DIR}/icons/${size}" "${AL_ICON_SVG}" ${size}
                assemblyline.png
        DEPENDS render_icons "${AL_ICON_SVG}"
        COMMENT "Menu icon at ${size} px"
        VERBATIM)
    list(APPEND icon_files "${png}")
    install(FILES "${png}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(al_icons ALL DEPENDS ${icon_files})

install(TARGETS assemblyline RUNTIME DESTINATION games)
install(DIRECTORY "${AL_ASSETS_DIR}/" DESTINATION share/assemblyline/assets
        PATTERN "*.md" EXCLUDE)
install(DIRECTORY "${AL_SOUNDS_DIR}/" DESTINATION share/assemblyline/sounds
        FILES_MATCHING PATTERN "*.ogg")
install(FILES "${AL_LABEL_FONT}" DESTINATION share/assemblyline/fonts)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/assemblyline.desktop"
        DESTINATION share/applications)
install(FILES "${AL_ICON_SVG}" DESTINATION share/icons/hicolor/scalable/apps)
# The label font's licence asks for its notice beside every copy.
set(AL_LABEL_FONT_COPYRIGHT "/usr/share/doc/fonts-dejavu-core/copyright" CACHE FILEPATH
    "The copyright notice of the label font's source")
if(EXISTS "${AL_LABEL_FONT_COPYRIGHT}")
    install(FILES "${AL_LABEL_FONT_COPYRIGHT}" DESTINATION share/doc/assemblyline
            RENAME copyright-label-font)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME assemblyline)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Assembly line game for young children")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A child builds toys and computers along a factory line, one station at a time: pull the "
    "lever, press the button, drag each part onto its outline. No reading needed.")
set(CPACK_PACKAGE_CONTACT "Assembly line developers <games@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_SOURCE_DIR}/build/package")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.6), libsdl2-ttf-2.0-0 (>= 2.20), libasound2")
include(CPack)

# Writes the page's service worker, sw.js, into PAGE (cmake -P, after the page's files are
# there): platform/web/service_worker.js with the list of files and their SHA-256 hashes, and
# a version made of all of them, so that a new build is a new worker with a cache of its own.
#
#   cmake -DPAGE=build/web -DTEMPLATE=platform/web/service_worker.js
#         "-DFILES=index.html;assemblyline.js;..." -P write_service_worker.cmake
#
# "./" stands for index.html too: it is the address the page is opened at.
cmake_minimum_required(VERSION 3.20)  # the new rules: "@FILES@" is plain text
foreach(var PAGE TEMPLATE FILES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "write_service_worker.cmake: ${var} is not set")
    endif()
endforeach()

set(entries "")
set(all "")
foreach(name IN LISTS FILES)
    if(NOT EXISTS "${PAGE}/${name}")
        message(FATAL_ERROR "write_service_worker.cmake: ${PAGE}/${name} is missing")
    endif()
    file(SHA256 "${PAGE}/${name}" hash)
    string(APPEND all "${name} ${hash}\n")
    if(name STREQUAL "index.html")
        list(APPEND entries "  { \"url\": \"./\", \"sha256\": \"${hash}\" }")
    endif()
    list(APPEND entries "  { \"url\": \"${name}\", \"sha256\": \"${hash}\" }")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 version)
list(JOIN entries ",\n" joined)

file(READ "${TEMPLATE}" text)
string(REPLACE "@FILES@" "[\n${joined},\n]" text "${text}")
string(REPLACE "@VERSION@" "${version}" text "${text}")
# Written only when it changes: an unchanged build keeps its worker, and the browser its cache.
set(old "")
if(EXISTS "${PAGE}/sw.js")
    file(READ "${PAGE}/sw.js" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${PAGE}/sw.js" "${text}")
endif()

# The page's service worker list (platform/web/write_service_worker.cmake): every file with its
# SHA-256, "./" standing for index.html, a cache name that changes with any file's content and
# stays when nothing changed, and a missing file stopping the build.
#
#   cmake -DSCRIPT=.../write_service_worker.cmake -DTEMPLATE=.../service_worker.js
#         -DWORK=<scratch folder> -P write_service_worker_test.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/index.html" "<p>page</p>")
file(WRITE "${WORK}/game.js" "one build")

function(write_list files result)
    execute_process(COMMAND ${CMAKE_COMMAND} -DPAGE=${WORK} -DTEMPLATE=${TEMPLATE}
                            "-DFILES=${files}" -P ${SCRIPT}
                    RESULT_VARIABLE status ERROR_VARIABLE error)
    set(${result} "${status}" PARENT_SCOPE)
endfunction()

function(cache_name out)
    file(READ "${WORK}/sw.js" text)
    string(REGEX MATCH "const CACHE = \"assemblyline-([0-9a-f]+)\"" found "${text}")
    if(NOT found)
        message(FATAL_ERROR "sw.js names no cache:\n${text}")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

function(expect_entry url file)
    file(SHA256 "${WORK}/${file}" hash)
    file(READ "${WORK}/sw.js" text)
    string(FIND "${text}" "{ \"url\": \"${url}\", \"sha256\": \"${hash}\" }" at)
    if(at LESS 0)
        message(FATAL_ERROR "sw.js does not list ${url} with the hash of ${file}:\n${text}")
    endif()
endfunction()

write_list("index.html;game.js" status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the list was not written (${status})")
endif()
expect_entry("./" index.html)
expect_entry("index.html" index.html)
expect_entry("game.js" game.js)
file(READ "${WORK}/sw.js" text)
if(text MATCHES "@FILES@|@VERSION@")
    message(FATAL_ERROR "a placeholder was left in sw.js")
endif()
cache_name(first)

write_list("index.html;game.js" status)
cache_name(again)
if(NOT again STREQUAL first)
    message(FATAL_ERROR "an unchanged build changed its cache name (${first}, ${again})")
endif()

file(WRITE "${WORK}/game.js" "the next build")
write_list("index.html;game.js" status)
cache_name(next)
expect_entry("game.js" game.js)
if(next STREQUAL first)
    message(FATAL_ERROR "a changed file kept the cache name ${first}")
endif()

write_list("index.html;game.js;missing.wasm" status)
if(status EQUAL 0)
    message(FATAL_ERROR "a missing file was not refused")
endif()
message(STATUS "service worker list: ok")

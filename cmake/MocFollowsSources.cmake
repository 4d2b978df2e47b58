# CMake 3.25's moc step reruns only when a header it already knows changes: a header that a
# glob finds on a later build got no moc run (so no meta-object, no QML type) until a clean
# build. When a target's source list changes, this removes the step's stamp so it runs again
# over the new list.
function(joltmate_moc_follows_sources target)
    get_target_property(sources ${target} SOURCES)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    string(JOIN "\n" lines ${sources})
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
        if(NOT previous STREQUAL lines)
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        endif()
    endif()
    file(WRITE ${list_file} "${lines}")
endfunction()

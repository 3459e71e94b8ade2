# Collects the sources of a folder tree. Files are picked up by pattern so that
# adding a class needs no edit of the build files; CONFIGURE_DEPENDS re-runs the
# configuration when a file appears or goes away.
function(ondivo_collect_sources out_var)
    set(options)
    set(one_value_args)
    set(multi_value_args DIRS EXCLUDE)
    cmake_parse_arguments(ARG "${options}" "${one_value_args}" "${multi_value_args}" ${ARGN})
    set(result)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
        list(APPEND result ${found})
    endforeach()
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER result EXCLUDE REGEX "${pattern}")
    endforeach()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

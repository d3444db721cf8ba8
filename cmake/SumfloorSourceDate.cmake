# The one time that every date in the built files carries, so that two builds of
# one source give the same bytes: SOURCE_DATE_EPOCH when the build is given it
# (Debian's tools set it from debian/changelog, scripts/package from the last
# commit), else the last commit's time, else the time of configuring. Sets
# SUMFLOOR_SOURCE_DATE_EPOCH, and SOURCE_DATE_EPOCH in the environment of the
# configure step, which string(TIMESTAMP) reads.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(SUMFLOOR_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
            OUTPUT_VARIABLE SUMFLOOR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT SUMFLOOR_SOURCE_DATE_EPOCH)
        string(TIMESTAMP SUMFLOOR_SOURCE_DATE_EPOCH "%s" UTC)
    endif()
endif()
if(NOT SUMFLOOR_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not \"${SUMFLOOR_SOURCE_DATE_EPOCH}\"")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${SUMFLOOR_SOURCE_DATE_EPOCH}")

# sumfloor_stamp_compile_time(<target>): the framework stamps the time of
# compiling into its core module (__DATE__ and __TIME__, which
# Time::getCompilationDate reads). In the target's units of that module both
# macros are given the source's time on the command line, so that the stamp is
# part of what the compiler cache hashes: the cache's time_macros sloppiness can
# then never hand back an object compiled at another time.
function(sumfloor_stamp_compile_time target)
    string(TIMESTAMP date "%b %d %Y" UTC)
    # __DATE__ pads a day below 10 with a space.
    string(REGEX REPLACE " 0([1-9]) " "  \\1 " date "${date}")
    string(TIMESTAMP time "%H:%M:%S" UTC)
    file(GLOB units "${JUCE_MODULES_DIR}/juce_core/juce_core*.cpp")
    set_property(SOURCE ${units} TARGET_DIRECTORY ${target} APPEND PROPERTY
        COMPILE_DEFINITIONS "__DATE__=\"${date}\"" "__TIME__=\"${time}\"")
    set_property(SOURCE ${units} TARGET_DIRECTORY ${target} APPEND PROPERTY
        COMPILE_OPTIONS $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wno-builtin-macro-redefined>)
endfunction()

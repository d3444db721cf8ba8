# How a test folder adds its programs and libraries: sumfloor_add_test.
#
# Test programs stand on one of two sides: the plug-in's shared code
# (SumfloorShared), or the hosting side's JUCE (SumfloorHostJuce), which loads
# the built bundles and whose module settings differ. The headers that every
# test unit parses first (the test framework and the framework's module headers:
# half the compile time of many units, more under the sanitizers) are
# precompiled once a build for each side, by a target of its own that has the
# side's definitions and the test framework's and nothing else, so that every
# test target of that side (which has all of them, and more) can use it. The
# list holds system headers alone, so that the header is the same in every clone.
set(sumfloor_precompiled_test_headers
    <gtest/gtest.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_gui_extra/juce_gui_extra.h>)

# The tests' own units are compiled at -O1 in Release builds: they are mostly
# the test framework's macros, whose -O3 compile takes half again as long and
# makes no test faster that matters. The plug-in, the renderer and the framework
# under test keep the shipped -O3; the hosting side's JUCE keeps its own -O0. It
# is set on each unit, whose options come last on its command line, after the
# -O3 that the framework's recommended flags add to each target.
set(sumfloor_lightly "$<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU,Clang>>:-O1>")

# Each side's library, by the name sumfloor_add_test takes.
set(sumfloor_test_side_plugin SumfloorShared)
set(sumfloor_test_side_host SumfloorHostJuce)

# sumfloor_add_test_headers(SIDE plugin|host FRAMEWORK <target>): the target
# that precompiles a side's header, with the test framework's target.
function(sumfloor_add_test_headers)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "SIDE;FRAMEWORK" "")
    set(target SumfloorTestHeaders_${arg_SIDE})
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/SumfloorTestHeaders.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "// Compiled only to make the precompiled headers of the test targets.\n")
    add_library(${target} OBJECT "${unit}")
    target_link_libraries(${target} PRIVATE ${sumfloor_test_side_${arg_SIDE}} ${arg_FRAMEWORK})
    target_precompile_headers(${target} PRIVATE ${sumfloor_precompiled_test_headers})
    # Made as the test programs' units are, since they are what uses it: -fPIE,
    # after the -fPIC of a library whose code is position-independent, and -O1,
    # from a library linked last, after the side's, whose -O3 it must follow
    # (GCC 13 and later refuse a header made at -O3 for a unit at -O1).
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    add_library(SumfloorTestHeadersLightly_${arg_SIDE} INTERFACE)
    target_compile_options(SumfloorTestHeadersLightly_${arg_SIDE} INTERFACE "${sumfloor_lightly}")
    target_link_libraries(${target} PRIVATE SumfloorTestHeadersLightly_${arg_SIDE})
endfunction()

# sumfloor_add_test(<name> [LIBRARY] SIDE plugin|host|none [WITHOUT_FRAMEWORK] [MAIN]
#                   SOURCES <unit>... [LIBRARIES [PUBLIC|PRIVATE] <library>...])
#
# A test program (or, with LIBRARY, a static library of test code) that links
# its side's library, the test framework (sumfloor_test_framework) unless
# WITHOUT_FRAMEWORK, and with MAIN the framework's main function
# (sumfloor_test_framework_main). SIDE none is for programs that link neither
# side, such as those that load a bundle through its raw interfaces. Its units
# in tests/ are compiled at -O1. With a side and the test framework, it uses
# that side's precompiled header where the build makes one
# (sumfloor_precompiled_test_sides), and its units from outside tests/ are
# compiled without it. LIBRARIES are linked first, as target_link_libraries
# takes them (PRIVATE unless said), then the side's library and the framework
# (PUBLIC for a library).
function(sumfloor_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "LIBRARY;WITHOUT_FRAMEWORK;MAIN" "SIDE" "SOURCES;LIBRARIES")
    if(NOT arg_SIDE MATCHES "^(plugin|host|none)$")
        message(FATAL_ERROR "sumfloor_add_test(${name}): SIDE must be plugin, host or none, not \"${arg_SIDE}\"")
    endif()
    if(arg_LIBRARY)
        add_library(${name} STATIC ${arg_SOURCES})
        set(scope PUBLIC)
    else()
        add_executable(${name} ${arg_SOURCES})
        set(scope PRIVATE)
    endif()
    if(arg_LIBRARIES)
        list(GET arg_LIBRARIES 0 first)
        if(NOT first MATCHES "^(PUBLIC|PRIVATE|INTERFACE)$")
            list(PREPEND arg_LIBRARIES PRIVATE)
        endif()
        target_link_libraries(${name} ${arg_LIBRARIES})
    endif()
    set(stands_on ${sumfloor_test_side_${arg_SIDE}})
    if(NOT arg_WITHOUT_FRAMEWORK)
        list(APPEND stands_on ${sumfloor_test_framework})
    endif()
    if(arg_MAIN)
        list(APPEND stands_on ${sumfloor_test_framework_main})
    endif()
    if(stands_on)
        target_link_libraries(${name} ${scope} ${stands_on})
    endif()

    set(header "")
    if(NOT arg_WITHOUT_FRAMEWORK AND arg_SIDE IN_LIST sumfloor_precompiled_test_sides)
        set(header SumfloorTestHeaders_${arg_SIDE})
    endif()
    foreach(source IN LISTS arg_SOURCES)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE)
        if(path MATCHES "^${PROJECT_SOURCE_DIR}/tests/")
            # A unit shared by several targets of a folder has one set of properties.
            get_property(options SOURCE "${path}" PROPERTY COMPILE_OPTIONS)
            if(NOT "${sumfloor_lightly}" IN_LIST options)
                set_property(SOURCE "${path}" APPEND PROPERTY COMPILE_OPTIONS "${sumfloor_lightly}")
            endif()
        elseif(header)
            set_property(SOURCE "${source}" PROPERTY SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    if(header)
        target_precompile_headers(${name} REUSE_FROM ${header})
    endif()
endfunction()

# Included by the cross toolchains: the framework's package configuration is the
# build machine's, Debian's juce-modules-source, in a multiarch folder that the
# search for the target's packages does not look in. A JUCE_DIR given is kept.
get_property(sumfloor_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT JUCE_DIR AND NOT sumfloor_in_try_compile)
    execute_process(COMMAND dpkg-query -L juce-modules-source
        OUTPUT_VARIABLE sumfloor_juce_files ERROR_QUIET RESULT_VARIABLE sumfloor_juce_status)
    string(REGEX MATCH "[^\n]*/JUCEConfig\\.cmake" sumfloor_juce_config "${sumfloor_juce_files}")
    if(sumfloor_juce_config)
        get_filename_component(sumfloor_juce_dir "${sumfloor_juce_config}" DIRECTORY)
        set(JUCE_DIR "${sumfloor_juce_dir}" CACHE PATH "The framework's package configuration")
    endif()
endif()

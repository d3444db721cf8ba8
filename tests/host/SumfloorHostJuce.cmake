# JUCE with VST3 hosting (and LV2 hosting on Linux) and the WAV and AIFF codecs, as a host
# application builds it: the Linux host and LV2 tests and the Windows ones (tests/windows) include this.
add_library(SumfloorHostJuce STATIC)
target_link_libraries(SumfloorHostJuce
    PRIVATE
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_gui_extra
        $<$<PLATFORM_ID:Linux>:juce::pkgconfig_JUCE_IMG_LINUX_DEPS>
    PUBLIC
        SumfloorStrictArithmetic
        juce::juce_recommended_config_flags)
target_include_directories(SumfloorHostJuce SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
target_compile_definitions(SumfloorHostJuce PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=$<BOOL:$<PLATFORM_ID:Linux>>
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_formats=1
    JUCE_MODULE_AVAILABLE_juce_audio_processors=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_data_structures=1
    JUCE_MODULE_AVAILABLE_juce_events=1
    JUCE_MODULE_AVAILABLE_juce_graphics=1
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1
    JUCE_MODULE_AVAILABLE_juce_gui_extra=1)
# The framework's own warnings are not ours to fix.
target_compile_options(SumfloorHostJuce PRIVATE -w)

# The hosting side only moves buffers and values, so its JUCE (the second copy a
# build compiles, beside the plug-in's, whose code is compiled as always) is not
# optimised: that compiles in less than half the time of -O3, and the tests take
# no longer to matter. Linked after the recommended flags, so that it comes after
# their -O3 on the command line. The Windows build optimises it lightly instead:
# MinGW's ranlib spends minutes on the many sections of unoptimised objects, and
# its -O1 compiles the largest unit in 80 s against 128 s at -O3 and 131 s at -O0.
add_library(SumfloorHostJuceUnoptimised INTERFACE)
target_compile_options(SumfloorHostJuceUnoptimised INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:$<IF:$<PLATFORM_ID:Windows>,-O1,-O0>>)
target_link_libraries(SumfloorHostJuce PRIVATE SumfloorHostJuceUnoptimised)


# In the AddressSanitizer build the hosting side is compiled without the
# sanitizers: it is the test harness, not what ships, and instrumenting it costs
# three times the compile time of the plain copy. The plug-in, its framework and
# the tests stay instrumented, and the sanitizer's allocator and its checks of
# the C library's copies and string calls still cover every buffer the host
# hands the plug-in.
option(SUMFLOOR_UNINSTRUMENTED_HOST_JUCE "Compile the hosting side's JUCE without the sanitizers" OFF)
if(SUMFLOOR_UNINSTRUMENTED_HOST_JUCE)
    target_compile_options(SumfloorHostJuce PRIVATE -fno-sanitize=all)
endif()

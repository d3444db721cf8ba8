# What the scripts need to know about a build, written by it into identity.sh in
# its folder, which they source: the version and the Debian revision, the
# release files' names, the LV2 URI and the CLAP id, and where the build puts
# its bundles and programs. Each is defined once, here or where it belongs (the
# version and the revision in debian/changelog, read by SumfloorVersion.cmake;
# the plug-in's identifiers in plugin/CMakeLists.txt), and read from there.
# The values are in single quotes: a checkout's path must not hold one.

# The path of a target's file, or nothing when this build has no such target.
function(sumfloor_target_path variable target expression)
    set(${variable} "$<$<TARGET_EXISTS:${target}>:${expression}>" PARENT_SCOPE)
endfunction()

function(sumfloor_write_identity)
    sumfloor_target_path(vst3 Sumfloor_VST3 "$<GENEX_EVAL:$<TARGET_PROPERTY:Sumfloor_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
    sumfloor_target_path(lv2 Sumfloor_LV2 "$<TARGET_FILE_DIR:Sumfloor_LV2>")
    sumfloor_target_path(clap Sumfloor_CLAP "$<TARGET_FILE:Sumfloor_CLAP>")
    sumfloor_target_path(renderer sumfloor-render "$<TARGET_FILE:sumfloor-render>")
    sumfloor_target_path(snapshot sumfloor-snapshot "$<TARGET_FILE:sumfloor-snapshot>")
    sumfloor_target_path(clap_test_renderer sumfloor-clap-render "$<TARGET_FILE:sumfloor-clap-render>")
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/identity.sh" CONTENT
"# Written by the build (cmake/SumfloorIdentity.cmake), for the scripts to source.
sumfloor_version='${PROJECT_VERSION}'
sumfloor_debian_revision='${SUMFLOOR_DEBIAN_REVISION}'
sumfloor_lv2_uri='$<TARGET_PROPERTY:Sumfloor,JUCE_LV2URI>'
sumfloor_clap_id='$<TARGET_PROPERTY:Sumfloor,JUCE_BUNDLE_ID>'

# The Debian version of release NUMBER (12, 13) and the package file of
# release NUMBER and architecture ARCH.
sumfloor_deb_version() { echo \"\${sumfloor_version}-\${sumfloor_debian_revision}~deb\$1\"; }
sumfloor_deb_file() { echo \"sumfloor_$(sumfloor_deb_version \"\$1\")_\$2.deb\"; }
# The Windows zip's and installer's names, without their endings.
sumfloor_windows_name=\"Sumfloor-\${sumfloor_version}-windows-x64\"
sumfloor_windows_setup_name=\"\${sumfloor_windows_name}-setup\"

# This build's bundles and programs; empty where it makes none.
sumfloor_vst3_bundle='${vst3}'
sumfloor_lv2_bundle='${lv2}'
sumfloor_clap_file='${clap}'
sumfloor_renderer='${renderer}'
sumfloor_snapshot='${snapshot}'
# The tests' CLAP host as a renderer (tests/clap/ClapRender.cpp).
sumfloor_clap_test_renderer='${clap_test_renderer}'
")
endfunction()
sumfloor_write_identity()

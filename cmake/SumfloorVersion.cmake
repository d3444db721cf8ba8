# The version and the Debian revision, from the newest entry of debian/changelog,
# where Debian's tools read them too: "sumfloor (VERSION-REVISION) ...", with an
# optional release suffix after the revision ("~deb12", which scripts/package
# adds to the copy it builds). Included before project(), which is given the
# version: what needs them after it reads PROJECT_VERSION and
# SUMFLOOR_DEBIAN_REVISION.
set(sumfloor_changelog "${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${sumfloor_changelog}")
if(NOT EXISTS "${sumfloor_changelog}")
    message(FATAL_ERROR "debian/changelog is missing: the build takes the version and the Debian revision from it.")
endif()
file(STRINGS "${sumfloor_changelog}" sumfloor_newest_entry LIMIT_COUNT 1)
if(NOT sumfloor_newest_entry MATCHES "^sumfloor \\(([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)(~[a-z0-9.]+)?\\) ")
    message(FATAL_ERROR "debian/changelog's first line, \"${sumfloor_newest_entry}\", does not start "
        "\"sumfloor (MAJOR.MINOR.PATCH-REVISION) \", as the newest entry must: the build takes the "
        "version and the Debian revision from it.")
endif()
set(SUMFLOOR_VERSION "${CMAKE_MATCH_1}")
set(SUMFLOOR_DEBIAN_REVISION "${CMAKE_MATCH_2}")
unset(sumfloor_changelog)
unset(sumfloor_newest_entry)

# cmake -DDESCRIPTION=dsp.ttl -P Lv2EmptyContacts.cmake: leaves out of the LV2
# description the maker's homepage and e-mail that the plug-in's identity does
# not give. The framework writes them whatever they are, and an empty one,
# "foaf:homepage <>", is a relative URI that hosts read as the description
# file's own path. A filled one is kept.
file(READ "${DESCRIPTION}" text)
string(REGEX REPLACE "\n[ \t]*foaf:(homepage|mbox) <> ;" "" edited "${text}")
if(NOT edited STREQUAL text)
    file(WRITE "${DESCRIPTION}" "${edited}")
endif()

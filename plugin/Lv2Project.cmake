# Declares the plug-in in an LV2 description to be a doap:Project, the class
# whose properties the framework's wrapper gives it (doap:maintainer and
# doap:release). Usage: cmake -DDESCRIPTION=dsp.ttl -DURI=... -P Lv2Project.cmake
file(READ "${DESCRIPTION}" description)
set(statement "<${URI}> a <http://usefulinc.com/ns/doap#Project> .")
string(FIND "${description}" "${statement}" found)

if(found EQUAL -1)
    file(APPEND "${DESCRIPTION}" "\n${statement}\n")
endif()

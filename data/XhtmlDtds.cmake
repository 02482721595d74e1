# Copies the XHTML DTDs that entity.xml points at from Debian's w3c-sgml-lib into
# AppData/dtd. XHTML 1.1 names its modules by absolute web addresses; the copies name
# them relative to their own folder, so that nothing is fetched from the network.
# Usage: cmake -DSRC=<w3c-sgml-lib dtd folder> -DDEST=<AppData/dtd> -P XhtmlDtds.cmake
set(xhtml1 ${SRC}/REC-xhtml1-20020801)
set(modules ${SRC}/REC-xhtml-modularization-20100729)
set(xhtml11 ${SRC}/REC-xhtml11-20101123)
if(NOT EXISTS ${xhtml1}/xhtml1-strict.dtd)
    message(FATAL_ERROR "The XHTML DTDs are missing: install the Debian package w3c-sgml-lib")
endif()

file(MAKE_DIRECTORY ${DEST}/xhtml1 ${DEST}/xhtml11)
file(GLOB one ${xhtml1}/*.dtd ${modules}/xhtml-lat1.ent ${modules}/xhtml-special.ent ${modules}/xhtml-symbol.ent)
file(COPY ${one} DESTINATION ${DEST}/xhtml1)

file(GLOB eleven ${xhtml11}/*.dtd ${xhtml11}/*.mod ${modules}/*.mod ${modules}/*.ent)
foreach(f IN LISTS eleven)
    get_filename_component(name ${f} NAME)
    file(READ ${f} text)
    string(REPLACE "\"http://www.w3.org/MarkUp/DTD/" "\"" text "${text}")
    string(REPLACE "\"http://www.w3.org/TR/ruby/" "\"" text "${text}")
    set(out ${DEST}/xhtml11/${name})
    if(EXISTS ${out})
        file(READ ${out} old)
    else()
        set(old "")
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${out} "${text}")
    endif()
endforeach()

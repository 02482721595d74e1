# Configures the guard project for one case, then builds it; prints everything
# and fails at the first step that fails.
foreach(step configure build)
    if(step STREQUAL "configure")
        set(command ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCASE=${CASE}
            -DQUORIX_SOURCE_DIR=${QUORIX_SOURCE_DIR} -DQT_HEADERS=${QT_HEADERS})
    else()
        set(command ${CMAKE_COMMAND} --build ${BINARY})
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message("${out}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the ${step} step failed")
    endif()
endforeach()

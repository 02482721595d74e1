# Shared build helpers.

# The build has no warnings; -Werror keeps it so. -Wshadow: a name that hides
# a member or an outer name reads as the other one.
set(QUORIX_WARNINGS -Wall -Wextra -Wshadow -Werror)

function(qrx_apply_common target)
    target_compile_options(${target} PRIVATE ${QUORIX_WARNINGS})
endfunction()

# qrx_add_library(NAME <target> DIRS <dir>... [RECURSE] [PUBLIC <libs>...] [PRIVATE <libs>...])
# Sources are globbed so that adding a file needs no CMake edit. A folder without
# sources yet becomes an INTERFACE library, so dependents link the same way.
function(qrx_add_library)
    cmake_parse_arguments(A "RECURSE" "NAME" "DIRS;PUBLIC;PRIVATE" ${ARGN})
    set(srcs)
    foreach(d IN LISTS A_DIRS)
        if(A_RECURSE)
            file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h ${d}/*.qrc)
        else()
            file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h ${d}/*.qrc)
        endif()
        list(APPEND srcs ${s})
    endforeach()
    set(cpp ${srcs})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(${A_NAME} STATIC ${srcs})
        target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
        qrx_apply_common(${A_NAME})
        if(QUORIX_PCH)
            target_precompile_headers(${A_NAME} PRIVATE <QString> <QList> <QHash> <memory> <vector>)
        endif()
    else()
        add_library(${A_NAME} INTERFACE)
        target_include_directories(${A_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${A_NAME} INTERFACE ${A_PUBLIC})
    endif()
endfunction()

# qrx_add_test_dir(<dir> LABEL <unit|gui|webengine> LIBS <libs>... [TIMEOUT <s>])
# One GoogleTest program per test folder; each test case runs as its own process
# with fresh per-user folders (see tests/support/TestMain.cpp).
function(qrx_add_test_dir dir)
    cmake_parse_arguments(A "" "LABEL;TIMEOUT" "LIBS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    set(cpp ${srcs})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(NOT cpp)
        return()
    endif()
    string(REPLACE "/" "_" tname "test_${dir}")
    add_executable(${tname} ${srcs})
    target_link_libraries(${tname} PRIVATE qrx_testmain ${A_LIBS})
    target_include_directories(${tname} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    qrx_apply_common(${tname})
    set_target_properties(${tname} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${tname} PRIVATE
        QRX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data"
        QRX_PROGRAM_DIR="${QUORIX_PROGRAM_DIR}"
        QRX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(NOT A_LABEL)
        set(A_LABEL unit)
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 120)
    endif()
    # The headless baseline (offscreen, no sandbox, UTC, C.UTF-8) is set by the test main
    # itself; a list value here would be cut to its first item by gtest_discover_tests.
    gtest_discover_tests(${tname} DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${A_LABEL}" TIMEOUT ${A_TIMEOUT})
endfunction()

# qrx_keep_free_of_widgets(<target>...)
# Fails the configuration when one of the targets reaches Qt Widgets through its
# link dependencies, and fails the compilation of any of their sources that
# includes a widget header (<QWidget> is not on their include path; the poisoned
# QtWidgets/qtwidgetsglobal.h catches <QtWidgets/...>). Call it once every target
# is defined.
function(qrx_keep_free_of_widgets)
    foreach(root IN LISTS ARGN)
        if(NOT TARGET ${root})
            continue()
        endif()
        get_target_property(type ${root} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            target_include_directories(${root} BEFORE PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/no-widgets)
        endif()
        set(seen)
        set(todo ${root})
        while(todo)
            list(POP_FRONT todo t)
            if(t IN_LIST seen OR NOT TARGET ${t})
                continue()
            endif()
            list(APPEND seen ${t})
            set(deps)
            get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
            if(iface)
                list(APPEND deps ${iface})
            endif()
            get_target_property(imported ${t} IMPORTED)
            get_target_property(ttype ${t} TYPE)
            if(NOT imported AND NOT ttype STREQUAL "INTERFACE_LIBRARY")
                get_target_property(own ${t} LINK_LIBRARIES)
                if(own)
                    list(APPEND deps ${own})
                endif()
            endif()
            string(REGEX MATCHALL "Qt6?::[A-Za-z]+|qrx_[A-Za-z0-9_]+" names "${deps}")
            foreach(n IN LISTS names)
                if(n MATCHES "^Qt6?::Widgets$")
                    message(FATAL_ERROR "${root} must not depend on widgets, but ${t} links ${n}. "
                        "Widget code belongs in a window library (see ARCHITECTURE.md).")
                endif()
                list(APPEND todo ${n})
            endforeach()
        endwhile()
    endforeach()
endfunction()

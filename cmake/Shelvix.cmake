# shelvix_add_tests(<name> SOURCES ... LIBS ...)
# One test binary per folder; CTest sees every case through gtest discovery.
function(shelvix_add_tests name)
    if(NOT SHELVIX_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SHELVIX_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# shelvix_add_program(<name>
#     [ENTRY <source>]          the entry, default <name>.cpp
#     LOGIC <sources>           the logic unit(s): library <name>_logic, no Qt, no vcl
#     FORMS <sources>           one unit per form: library <name>_forms over the logic and vcl
#     [DEPENDS <libs>]          subsystem libraries the logic uses (common is always linked)
#     [TESTS <sources>]         logic tests, no display: <name>_tests
#     [FORM_TESTS <sources>]    offscreen form tests: <name>_form_tests (one application per binary)
#     [E2E <script>]            an end-to-end script, run under a virtual X server once per case
#     [E2E_CASES <cases>])
# The logic sources are recorded for the layering check, which fails on a Qt
# or vcl include in them.
function(shelvix_add_program name)
    cmake_parse_arguments(P "" "ENTRY;E2E" "LOGIC;FORMS;DEPENDS;TESTS;FORM_TESTS;E2E_CASES" ${ARGN})
    if(NOT P_ENTRY)
        set(P_ENTRY ${name}.cpp)
    endif()

    set(logic ${name}_logic)
    if(P_LOGIC)
        add_library(${logic} STATIC ${P_LOGIC})
        target_include_directories(${logic} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${logic} PUBLIC ${P_DEPENDS} common platform)
        foreach(src ${P_LOGIC})
            get_filename_component(abs ${src} ABSOLUTE)
            set_property(GLOBAL APPEND PROPERTY SHELVIX_LOGIC_SOURCES ${abs})
        endforeach()
    else()
        add_library(${logic} INTERFACE)
        target_include_directories(${logic} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${logic} INTERFACE ${P_DEPENDS} common platform)
    endif()

    set(forms ${name}_forms)
    add_library(${forms} STATIC ${P_FORMS})
    target_include_directories(${forms} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${forms} PUBLIC ${logic} common_forms vcl)

    add_executable(${name} ${P_ENTRY})
    target_link_libraries(${name} PRIVATE ${forms})

    if(NOT SHELVIX_TESTS)
        return()
    endif()
    if(P_TESTS)
        shelvix_add_tests(${name}_tests SOURCES ${P_TESTS} LIBS ${logic} common_testing)
    endif()
    if(P_FORM_TESTS)
        add_executable(${name}_form_tests ${P_FORM_TESTS} ${PROJECT_SOURCE_DIR}/vcl/testing/FormTestMain.cpp)
        target_link_libraries(${name}_form_tests PRIVATE ${forms} common_forms_testing common_testing GTest::gtest)
        gtest_discover_tests(${name}_form_tests DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SHELVIX_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
    endif()
    if(P_E2E)
        shelvix_add_e2e(${name} ${P_E2E} CASES ${P_E2E_CASES})
    endif()
endfunction()

# shelvix_add_e2e(<program> <script> CASES <cases>): a further end-to-end script
# of a program, each case run under a virtual X server.
function(shelvix_add_e2e name script)
    cmake_parse_arguments(E "" "" "CASES" ${ARGN})
    get_filename_component(script ${script} ABSOLUTE)
    foreach(case ${E_CASES})
        add_test(NAME e2e.${name}.${case}
            COMMAND ${PROJECT_SOURCE_DIR}/tools/e2e/run-under-x.sh /usr/bin/python3 ${script} ${case})
        set_tests_properties(e2e.${name}.${case} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
            ENVIRONMENT "SHELVIX_BIN_DIR=${CMAKE_BINARY_DIR}/bin;SHELVIX_E2E_DIR=${PROJECT_SOURCE_DIR}/tools/e2e;SHELVIX_E2E_SHOTS=${CMAKE_BINARY_DIR}")
    endforeach()
endfunction()

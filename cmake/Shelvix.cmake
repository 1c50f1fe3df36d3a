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

# AddressSanitizer and UndefinedBehaviorSanitizer for every target. Any
# finding ends the process with an error, so a test that touches freed
# memory or does undefined arithmetic fails.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# The options go with every test run and with the listing of the test cases
# at build time: the emulator prefix is the one hook CMake runs both through.
# Leaks are not looked for: the font library under Qt leaves a few of its own
# allocations unfreed at exit, in every binary that shows a window.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1:strict_string_checks=1
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

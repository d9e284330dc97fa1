# Build options shared by every target of the project.

set(OMNAR_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
option(OMNAR_WERROR "Treat warnings as errors" OFF)
option(OMNAR_FUZZ "Build the libFuzzer targets instead of the tests (needs clang)" OFF)
# The concurrency tests read no resource: the ThreadSanitizer tree goes
# without drawing them (tools/run-tests), which on two busy cores held up its
# every test program for some ten minutes of compiling and drawing.
option(OMNAR_TEST_RESOURCES "Build the resource folder before every test program" ON)

# Every library and program compiles its files in batches of up to 16, one
# compile a batch: the headers a batch shares are read, and its templates
# instantiated, once. From cold, the toolkit's, renderer's and window layer's
# files compiled in 73 s of CPU instead of 124 s (unoptimised and sanitised),
# the larger part of a two-core test run; batches of 8 took 84 s. A changed
# file recompiles its batch. Files with options of their own compile alone.
option(OMNAR_UNITY_BUILD "Compile each target's files in batches" ON)
set(CMAKE_UNITY_BUILD ${OMNAR_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
if(OMNAR_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc takes a batch's files for headers and warns of every class of theirs
    # that holds a file-local type, which only a header could share.
    add_compile_options(-Wno-subobject-linkage)
endif()

add_compile_options(-Wall -Wextra)
if(OMNAR_WERROR)
    add_compile_options(-Werror)
endif()

if(OMNAR_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
    # A fuzzer finds what it finds per input run: unoptimised, every call to
    # a one-line accessor was a call plus a traced comparison, and the editor
    # targets ran a third of the inputs. Assertions stay (no NDEBUG), and line
    # tables still name every frame of a report.
    add_compile_options(-O1 -gline-tables-only)
    # Neither ninja nor ccache sees the list as an input of a compile: it is
    # copied under a name holding its hash, so an edit changes every compile
    # command, and an edit reconfigures.
    set(ignore ${CMAKE_SOURCE_DIR}/cmake/fuzz-coverage-ignore.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ignore})
    file(MD5 ${ignore} ignoreHash)
    configure_file(${ignore} ${CMAKE_BINARY_DIR}/fuzz-coverage-ignore-${ignoreHash}.txt COPYONLY)
    add_compile_options(
        -fsanitize-coverage-ignorelist=${CMAKE_BINARY_DIR}/fuzz-coverage-ignore-${ignoreHash}.txt)
endif()

# Some 220 test programs link against the same large libraries. mold (Debian
# package mold, see tools/install-deps) links them in about half gold's CPU
# time, with either compiler; without it gcc builds fall back to gold (from
# binutils), about 70 % of the default linker's time. clang builds keep the
# default linker then: gold warns about every exported check of clang's
# sanitizer runtimes.
find_program(OMNAR_MOLD ld.mold)
if(OMNAR_MOLD)
    # mold otherwise links in a forked child and returns as soon as the
    # output is written, leaving the child to finish unseen: ninja starts
    # the next job while it still runs, and a run's CPU time counts a quarter
    # of the links (of 14 test programs, 5.9 s of their 23 s). ninja already
    # runs links side by side; mold's own threads only added CPU time: the
    # test programs linked in 226 s on two processors with one thread each,
    # 275 s with mold's default of one a processor.
    #
    # Each segment starts on a page of its own: Debian's mold 1.10 can start
    # the read-only-after-relocation range at a thread-local section in the
    # gap before the writable segment, and the loader then refuses the
    # program ("cannot apply additional memory protection after relocation",
    # seen with gcc on e2e_program once its code grew by a few bytes).
    add_link_options(-fuse-ld=mold -Wl,--no-fork -Wl,--threads=1
        -Wl,-z,separate-loadable-segments)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=gold)
endif()

if(OMNAR_SANITIZE)
    add_compile_options(-fsanitize=${OMNAR_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${OMNAR_SANITIZE})
    if(OMNAR_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=all)
    endif()
endif()

include(PrecompiledHeaders)

# omnar_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [XVFB])
# One test executable, registered as one CTest test. The label of the tests/
# folder it lives in is always added; "concurrency" also builds it in the
# ThreadSanitizer tree; "jack" marks a test that starts JACK servers (see
# omnar_jack_launcher). XVFB runs it on its own virtual display (see
# omnar_xvfb_test).
function(omnar_add_test name)
    cmake_parse_arguments(T "XVFB" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock omnar_test_main)
    omnar_share_test_headers(${name})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    if(T_XVFB)
        list(APPEND T_LABELS xvfb)
    endif()
    omnar_program_test(${name} ${name} "${T_LABELS}")
    # A program whose tests were skipped, none failing, ends with 77 (its main,
    # tests/support/TestMain.cpp): shown as Not Run, never as Passed.
    set_tests_properties(${name} PROPERTIES LABELS "${folder};${T_LABELS}" TIMEOUT 300
                                            SKIP_RETURN_CODE 77)
    if("concurrency" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY OMNAR_CONCURRENCY_TESTS ${name})
    endif()
    if(OMNAR_TEST_RESOURCES)
        add_dependencies(${name} resources)
    endif()
endfunction()

# omnar_program_test(<name> <program> <labels>): registers the test <name>
# running <program>, on a display of its own when the labels hold "xvfb",
# and as a test that starts JACK servers when they hold "jack".
function(omnar_program_test name program labels)
    set(jack)
    if("jack" IN_LIST labels)
        set(jack JACK)
    endif()
    if("xvfb" IN_LIST labels)
        omnar_xvfb_test(${name} PROGRAM ${program} ${jack})
    else()
        omnar_jack_launcher(launcher ${jack})
        add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${program}>)
        if(jack)
            omnar_jack_clients_test(${name})
        endif()
    endif()
endfunction()

# omnar_split_test(<program> <part> <cases> [<part> <cases>]...)
# Splits a test program's run into several tests, so that each keeps well
# within its time on a loaded machine: the test <program>_<part> runs the
# cases named (a GoogleTest filter), the test <program> every case no part
# names, so a case added later runs there. Each keeps the program's labels,
# time, environment, cost and locks, and its display and JACK set-up. The
# test <program>_split checks that each part names a case and that every case
# runs once.
function(omnar_split_test program)
    get_test_property(${program} LABELS labels)
    set(filters)
    set(words ${ARGN})
    while(words)
        list(POP_FRONT words part cases)
        set(name ${program}_${part})
        omnar_program_test(${name} ${program} "${labels}")
        foreach(property LABELS TIMEOUT SKIP_RETURN_CODE ENVIRONMENT COST RESOURCE_LOCK)
            get_test_property(${program} ${property} value)
            if(value)
                set_tests_properties(${name} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=${cases}")
        list(APPEND filters ${cases})
    endwhile()
    string(REPLACE ";" ":" all "${filters}")
    set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${all}")
    string(REPLACE ";" "," parts "${filters}")
    add_test(NAME ${program}_split
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DPARTS=${parts}"
                     -P ${CMAKE_SOURCE_DIR}/cmake/CheckTestSplit.cmake)
    list(REMOVE_ITEM labels xvfb jack concurrency)
    set_tests_properties(${program}_split PROPERTIES LABELS "${labels}" TIMEOUT 120)
    # A target of the test's name, as every test has: tools/run-tests -R
    # builds the program for it.
    add_custom_target(${program}_split)
    add_dependencies(${program}_split ${program})
endfunction()

# JACK names a client's sockets after the client alone, whatever its server,
# and the audio library probes under one fixed client name, so tests whose
# programs open JACK clients would meet even on private servers. Where a mount
# namespace can be made (root), each runs with a /dev/shm of its own
# (tests/support/private-shm) and they run side by side; elsewhere one at a
# time. They start first (a high COST): the longest tests, so they run beside
# the others instead of after them, even without timings from an earlier run.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tests/support/private-shm --check
                RESULT_VARIABLE OMNAR_PRIVATE_SHM_CHECK OUTPUT_QUIET ERROR_QUIET)
if(OMNAR_PRIVATE_SHM_CHECK EQUAL 0)
    set(OMNAR_PRIVATE_SHM ON)
else()
    set(OMNAR_PRIVATE_SHM OFF)
endif()

# omnar_jack_launcher(<out> [JACK]): the command words that go before a JACK
# test's command (none for other tests).
function(omnar_jack_launcher out)
    set(words)
    if("JACK" IN_LIST ARGN AND OMNAR_PRIVATE_SHM)
        set(words ${CMAKE_SOURCE_DIR}/tests/support/private-shm)
    endif()
    set(${out} ${words} PARENT_SCOPE)
endfunction()

function(omnar_jack_clients_test name)
    if(NOT OMNAR_PRIVATE_SHM)
        set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK jack-client-names)
    endif()
    set_property(TEST ${name} PROPERTY COST 1000)
endfunction()

# omnar_xvfb_test(<name> [JACK] [SCREEN <WxHxD>] [PROGRAM <target>] [ARGS...])
# Registers the display test <name>, running the program <name> (or <target>)
# with the arguments: a fresh Xvfb
# screen of its own each run (tests/support/private-display, so display tests
# run in parallel), 1920x1200x24 unless SCREEN says otherwise, a fixed theme
# and backend, GLib warnings fatal, and leak reports from the system GUI
# libraries' own caches suppressed. JACK: the test starts JACK servers (see
# omnar_jack_launcher).
function(omnar_xvfb_test name)
    find_program(OMNAR_XVFB Xvfb REQUIRED)
    find_program(OMNAR_XAUTH xauth REQUIRED)
    cmake_parse_arguments(X "JACK" "SCREEN;PROGRAM" "" ${ARGN})
    if(NOT X_SCREEN)
        set(X_SCREEN 1920x1200x24)
    endif()
    if(NOT X_PROGRAM)
        set(X_PROGRAM ${name})
    endif()
    set(jack)
    if(X_JACK)
        set(jack JACK)
    endif()
    omnar_jack_launcher(launcher ${jack})
    add_test(NAME ${name} COMMAND ${launcher} ${CMAKE_SOURCE_DIR}/tests/support/private-display
                                  -s "-screen 0 ${X_SCREEN}" $<TARGET_FILE:${X_PROGRAM}>
                                  ${X_UNPARSED_ARGUMENTS})
    set(supp ${CMAKE_SOURCE_DIR}/cmake/gtk-leaks.supp)
    # The slow unwinder sees the frames of the GUI libraries, built without
    # frame pointers, so their caches match the suppressions; but it unwinds
    # every allocation in full. An end-to-end harness runs no GUI library of
    # its own (the program it starts gets options of its own), so it keeps the
    # fast one: a seventh of a picture-polling test's time.
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(unwind :fast_unwind_on_malloc=0)
    if(folder STREQUAL "e2e")
        set(unwind)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "GTK_THEME=Adwaita;NO_AT_BRIDGE=1;GDK_BACKEND=x11;GSETTINGS_BACKEND=memory;G_DEBUG=fatal-warnings;LSAN_OPTIONS=suppressions=${supp}${unwind}:print_suppressions=0")
    if(X_JACK)
        omnar_jack_clients_test(${name})
    endif()
endfunction()

function(omnar_finish_concurrency_target)
    get_property(tests GLOBAL PROPERTY OMNAR_CONCURRENCY_TESTS)
    add_custom_target(concurrency-tests)
    if(tests)
        add_dependencies(concurrency-tests ${tests})
    endif()
endfunction()

# omnar_add_fuzz_target(<name> SOURCES ... [LIBS ...] [SEEDS <folder>...])
# Only in a fuzzing build (OMNAR_FUZZ): one libFuzzer program, run for 30 s as
# a CTest test labelled "fuzz", starting from the seed folders' files.
function(omnar_add_fuzz_target name)
    if(NOT OMNAR_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${name} COMMAND ${name} -max_total_time=30 ${corpus} ${F_SEEDS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120)
    if(NOT TARGET fuzz-targets)
        add_custom_target(fuzz-targets)
    endif()
    add_dependencies(fuzz-targets ${name})
endfunction()

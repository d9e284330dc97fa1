# Precompiled headers, in clang trees. Unoptimised and sanitised, a file of the
# editor spent most of its compile reading the standard headers (a control's
# file 2.7 s of CPU, 1.0 s with them precompiled), and a test file reading
# GoogleTest's as well (a third of its time). gcc loads its far larger
# precompiled headers (90 MB) whole in every compile, which took back most of
# the gain (a library file saved a quarter), so gcc trees go without.
#
# ccache caches these compiles only with CCACHE_SLOPPINESS=pch_defines,time_macros
# (tools/run-tests sets it); without, it runs the compiler every time.

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(OMNAR_PRECOMPILE ON)
else()
    set(OMNAR_PRECOMPILE OFF)
endif()

# The standard headers most files of the editor include, directly or through
# the toolkit's headers. clang reads only what a file uses of them.
set(OMNAR_COMMON_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <functional> <map> <memory> <mutex> <optional> <span> <string>
    <string_view> <thread> <tuple> <unordered_map> <utility> <vector>)

# omnar_add_test_headers(): the target whose precompiled GoogleTest and
# standard headers every test program reuses (see omnar_share_test_headers).
function(omnar_add_test_headers)
    if(NOT OMNAR_PRECOMPILE)
        return()
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/omnar_test_headers.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the test programs' precompiled headers.\n")
    add_library(omnar_test_headers OBJECT ${source})
    target_link_libraries(omnar_test_headers PRIVATE GTest::gtest)
    omnar_test_header_options(omnar_test_headers)
    target_precompile_headers(omnar_test_headers PRIVATE ${OMNAR_COMMON_HEADERS} <filesystem>
                              <fstream> <sstream> <gtest/gtest.h>)
endfunction()

# A precompiled header is only read by a compile with the same language
# options (clang refuses it otherwise): threads on in every test program, and
# no timestamps, so ccache can reuse the header in another clone.
function(omnar_test_header_options target)
    target_compile_options(${target} PRIVATE -pthread "SHELL:-Xclang -fno-pch-timestamp")
endfunction()

# omnar_share_test_headers(<target>): a test program reads the precompiled
# headers of omnar_test_headers instead of compiling them again.
function(omnar_share_test_headers target)
    if(NOT OMNAR_PRECOMPILE)
        return()
    endif()
    omnar_test_header_options(${target})
    target_precompile_headers(${target} REUSE_FROM omnar_test_headers)
endfunction()

# omnar_precompile_common_headers(): every library or program of three
# compiles or more that reuses no other target's headers precompiles the common
# standard headers once, with its own options, for the files without options
# of their own. A batch of a unity build is one compile, and a header
# precompiled for one batch cost more than it saved: the system library's one
# batch took 4.5 s of CPU to precompile for and 3.0 s to compile, 5.3 s without
# (ThreadSanitizer). Counting batches, the ThreadSanitizer tree's concurrency
# tests built from cold in 409 s of CPU instead of 441, precompiling 7 headers
# instead of 31. Called once, after every target is made.
function(omnar_precompile_common_headers)
    if(NOT OMNAR_PRECOMPILE)
        return()
    endif()
    omnar_targets_below(${CMAKE_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(reuses ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(headers ${target} PRECOMPILE_HEADERS)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR reuses OR headers)
            continue()
        endif()
        omnar_plain_sources(${target} plain own)
        omnar_compile_count(${target} "${plain}" count)
        if(count GREATER_EQUAL 3)
            target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
            target_precompile_headers(${target} PRIVATE ${OMNAR_COMMON_HEADERS})
            set_source_files_properties(${own} TARGET_DIRECTORY ${target} PROPERTIES
                                        SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# omnar_compile_count(<target> <sources> <out>): how many compiles the
# sources, all with the target's options alone, take: one a file, or in a unity
# build one a batch, and one a file kept out of the batches.
function(omnar_compile_count target sources out)
    list(LENGTH sources count)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND count GREATER 0)
        set(alone 0)
        foreach(source ${sources})
            get_source_file_property(skip ${source} TARGET_DIRECTORY ${target}
                                     SKIP_UNITY_BUILD_INCLUSION)
            if(skip)
                math(EXPR alone "${alone} + 1")
            endif()
        endforeach()
        get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
        if(NOT batch OR batch LESS_EQUAL 0)
            # Batch size 0 puts every file in one batch.
            set(batch ${count})
        endif()
        math(EXPR count "(${count} - ${alone} + ${batch} - 1) / ${batch} + ${alone}")
    endif()
    set(${out} ${count} PARENT_SCOPE)
endfunction()

# omnar_plain_sources(<target> <plain> <own>): the target's C++ files, as full
# paths, split into those compiled with the target's options alone and those
# with options of their own.
function(omnar_plain_sources target plain_out own_out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(plain)
    set(own)
    foreach(source ${sources})
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
        set(options)
        foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS)
            get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
            if(value)
                list(APPEND options ${value})
            endif()
        endforeach()
        if(options)
            list(APPEND own ${source})
        else()
            list(APPEND plain ${source})
        endif()
    endforeach()
    set(${plain_out} ${plain} PARENT_SCOPE)
    set(${own_out} ${own} PARENT_SCOPE)
endfunction()

function(omnar_targets_below dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        omnar_targets_below(${subdir} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

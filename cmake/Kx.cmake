# Shared build settings and helpers for every target of the suite.

set(KX_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2
    -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KX_WARNINGS -Wshadow=local)
endif()
if(KX_WERROR)
  list(APPEND KX_WARNINGS -Werror)
endif()

set(KX_SAN_FLAGS "")
if(KX_SANITIZE)
  set(KX_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(KX_FUZZ)
    list(APPEND KX_SAN_FLAGS -fsanitize=fuzzer-no-link)
  endif()
elseif(KX_TSAN)
  set(KX_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(KX_SAN_FLAGS)
  add_compile_options(${KX_SAN_FLAGS})
  add_link_options(${KX_SAN_FLAGS})
endif()

# Applies the project's warnings and include root to one of our own targets.
function(kx_target target)
  target_compile_options(${target} PRIVATE ${KX_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# Tests and the programs they start never see the user's profile: HOME and the
# XDG folders point into the build folder (fontconfig's cache and Qt's
# settings land there). Qt wants the runtime folder private to the user.
set(KX_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${KX_TEST_HOME}/.config ${KX_TEST_HOME}/.local/share ${KX_TEST_HOME}/.cache
     ${KX_TEST_HOME}/runtime)
file(CHMOD ${KX_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(KX_TEST_HOME_ENV
    "HOME=${KX_TEST_HOME};XDG_CONFIG_HOME=${KX_TEST_HOME}/.config;XDG_DATA_HOME=${KX_TEST_HOME}/.local/share;XDG_CACHE_HOME=${KX_TEST_HOME}/.cache;XDG_RUNTIME_DIR=${KX_TEST_HOME}/runtime")

# kx_test(NAME n SOURCES ... [LIBS ...] [GUI])
# One GoogleTest program per call. Tests that need no display are labelled
# "core" and also run in the sanitizer build; GUI tests run offscreen.
function(kx_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_GUI AND KX_CORE_ONLY)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  kx_target(${T_NAME})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT "kx_test_main" IN_LIST T_LIBS AND NOT "kx_gui_test_main" IN_LIST T_LIBS)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels core)
  if(T_GUI)
    set(labels gui)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${labels}"
    TIMEOUT 600
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    ENVIRONMENT "${KX_TEST_HOME_ENV};QT_QPA_PLATFORM=offscreen;KX_SOURCE_DIR=${CMAKE_SOURCE_DIR};KX_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# kx_fuzz(NAME n SOURCES ... [LIBS ...] [CORPUS dir] [SECONDS s])
# A libFuzzer target, built only with KX_FUZZ; a short smoke run is a test.
function(kx_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT KX_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  kx_target(${F_NAME})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set(args -max_total_time=${F_SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1)
  if(F_CORPUS)
    list(APPEND args ${F_CORPUS})
  endif()
  add_test(NAME ${F_NAME}_smoke COMMAND ${F_NAME} ${args})
  set_tests_properties(${F_NAME}_smoke PROPERTIES LABELS "fuzz" TIMEOUT 300
    ENVIRONMENT "${KX_TEST_HOME_ENV}")
endfunction()

# kx_bench(NAME n SOURCES ... [LIBS ...]): a Google Benchmark program, never a test.
function(kx_bench)
  cmake_parse_arguments(B "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT KX_BENCH OR (B_GUI AND KX_CORE_ONLY))
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  kx_target(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(kx_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

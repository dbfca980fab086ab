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

# lld links the suite's two hundred programs and libraries in a fraction of
# the time the default linker takes.
option(KX_LLD "Link with lld when it is installed" ON)
if(KX_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KX_HAVE_LLD)
  if(KX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# In a sanitizer build the own code of the tests and benchmarks (assertions,
# fixtures, fakes) is compiled without optimisation: it is most of the build's
# compile time and almost none of the suite's run time, which is spent in the
# code under test.
set(KX_TEST_CODE_FLAGS "")
if(KX_SAN_FLAGS)
  set(KX_TEST_CODE_FLAGS -O0)
endif()

# The header check compiles each public header alone to see that it stands on
# its own; neither optimisation nor the sanitizers' code generation adds to
# that, and without them each check takes a quarter less time.
set(KX_HEADER_CHECK_FLAGS "")
if(KX_SAN_FLAGS)
  set(KX_HEADER_CHECK_FLAGS -O0 -fno-sanitize=all)
endif()

# Include boundaries. Every include is spelled from the source root
# ("livewnd/stream/CFrameBuf.h"), but no target gets the whole root:
#  - a target sees its own folder, through a link at
#    build/private/<target>/<folder>, so its sources and private headers
#    keep their root-relative names;
#  - a library's public headers (kx_public_headers) are linked one by one
#    into build/include/<target>/, which users of the library get;
#  - test code (tests/, bench/, fuzz/) sees the whole root: it checks the
#    libraries from inside.
# So a program or library reaches another library only through the public
# headers of what it links.
set(KX_PUBLIC_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(KX_PRIVATE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/private)

# Applies the project's warnings and include boundaries to one of our own
# targets.
function(kx_target target)
  target_compile_options(${target} PRIVATE ${KX_WARNINGS})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^[^/]*" top "${folder}")
  if(top MATCHES "^(tests|bench|fuzz)$")
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    return()
  endif()
  set(view ${KX_PRIVATE_INCLUDE_ROOT}/${target})
  get_filename_component(parent ${view}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${folder} SYMBOLIC)
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# kx_public_headers(<library> <header>...)
# Makes the listed headers (paths from the source root) the library's public
# face: each is linked into build/include/<library>/ under the same path, and
# that folder is what users of the library get. A public header may include
# only public headers, of this library or of what it links publicly.
#
# Every public header is also compiled alone, included twice, in an object
# library <library>_headers that the default build makes, so each stays
# self-contained and guarded.
function(kx_public_headers target)
  set(include_dir ${KX_PUBLIC_INCLUDE_ROOT}/${target})
  if(NOT ARGN)
    return()
  endif()
  get_property(staged GLOBAL PROPERTY KX_PUBLIC_HEADERS_${target} SET)
  if(NOT staged)
    # Start from an empty folder, so a header taken off the list is gone.
    file(REMOVE_RECURSE ${include_dir})
    file(MAKE_DIRECTORY ${include_dir})
    target_include_directories(${target} INTERFACE ${include_dir})
    set_property(TARGET ${target} PROPERTY KX_PUBLIC_INCLUDE_DIR ${include_dir})
    # Only what a user of the library gets: its public folder and what it
    # links publicly, never the library's own folder.
    add_library(${target}_headers OBJECT)
    target_compile_options(${target}_headers PRIVATE ${KX_WARNINGS} ${KX_HEADER_CHECK_FLAGS})
    set_target_properties(${target}_headers PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${target}_headers PRIVATE ${target})
    if(NOT TARGET kx_header_test)
      add_custom_target(kx_header_test)
    endif()
    add_dependencies(kx_header_test ${target}_headers)
  endif()
  set(checks "")
  foreach(header ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
      message(FATAL_ERROR "kx_public_headers(${target}): no ${header} in the source tree")
    endif()
    get_filename_component(header_dir ${include_dir}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${header_dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${include_dir}/${header} SYMBOLIC)
    set(check ${CMAKE_BINARY_DIR}/header_test/${target}/${header}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT
         "// Generated: ${header} compiles alone, and a second include is a no-op.\n#include \"${header}\"\n#include \"${header}\"\n"
         @ONLY)
    list(APPEND checks ${check})
  endforeach()
  target_sources(${target}_headers PRIVATE ${checks})
  set_property(GLOBAL APPEND PROPERTY KX_PUBLIC_HEADERS_${target} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KX_PUBLIC_HEADERS ${ARGN})
endfunction()

# The configure run says how many public headers the header test compiles
# (`cmake --build <dir> --target kx_header_test` builds just those).
function(kx_report_public_headers)
  get_property(headers GLOBAL PROPERTY KX_PUBLIC_HEADERS)
  list(LENGTH headers count)
  message(STATUS "Header test: ${count} public headers, each compiled alone")
endfunction()
cmake_language(DEFER CALL kx_report_public_headers)

# kx_pass_on_headers(<library> <linked library>...)
# A shared library that takes static libraries in privately (their code
# lives inside it) but shows their types in its own public headers passes on
# their public headers, and those of everything they link publicly, without
# passing on their code.
function(kx_pass_on_headers target)
  set(queue ${ARGN})
  set(seen "")
  set(dirs "")
  while(queue)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(imported ${lib} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dir ${lib} KX_PUBLIC_INCLUDE_DIR)
    if(dir)
      list(APPEND dirs ${dir})
    endif()
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  target_include_directories(${target} INTERFACE ${dirs})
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

# With clang, every test and benchmark program reads one precompiled header of
# the standard library, Qt and GoogleTest (kx_test_pch, made in tests/) instead
# of parsing them again in each of its files: they are most of a test file's
# compile time. gcc builds go without; the header test (kx_public_headers)
# never uses it, so a header that leans on what the precompiled one brings
# still fails there.
option(KX_PCH "Precompile the headers the test programs share (clang)" ON)
set(KX_TEST_PCH "")
if(KX_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(KX_TEST_PCH kx_test_pch)
endif()

# Gives a test or benchmark program the flags of the tests' own code and, where
# there is one, the shared precompiled header.
function(kx_test_code target)
  target_compile_options(${target} PRIVATE ${KX_TEST_CODE_FLAGS})
  if(KX_TEST_PCH)
    # Qt asks its users for position-independent code; programs that do not
    # link Qt get it too, so the one header fits every program.
    target_compile_options(${target} PRIVATE -fPIC)
    # The header brings Qt to programs that don't link it; Qt's version tag
    # would make each of them refer to a Qt symbol.
    target_compile_definitions(${target} PRIVATE QT_NO_VERSION_TAGGING)
    target_precompile_headers(${target} REUSE_FROM ${KX_TEST_PCH})
  endif()
endfunction()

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
  kx_test_code(${T_NAME})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT "kx_test_main" IN_LIST T_LIBS AND NOT "kx_gui_test_main" IN_LIST T_LIBS)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  # Whatever the test leaves running when it ends (after a crash, say) is
  # ended with it; see the script.
  add_test(NAME ${T_NAME}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-group.sh $<TARGET_FILE:${T_NAME}>)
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
  kx_test_code(${B_NAME})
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

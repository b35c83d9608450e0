# Small helpers shared by the subsystem folders.
include(GNUInstallDirs)

# Modules (see platform/system/LoadableModule.h) are built beside the `tarvo` executable, where the
# program finds them when it runs from the build tree; test binaries live elsewhere and are told this
# folder in TARVO_MODULE_DIR. Installed, they go to <libdir>/tarvo.
set(TARVO_MODULE_BUILD_DIR ${PROJECT_BINARY_DIR}/app)
set(TARVO_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tarvo)

# What every test runs with: headless, in UTC, with the build tree's modules, zone grid and places index (the
# program itself looks for those files beside itself and under the install prefix only).
set(TARVO_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};TZ=UTC;TARVO_MODULE_DIR=${TARVO_MODULE_BUILD_DIR};TARVO_ZONE_FILE=${PROJECT_BINARY_DIR}/share/tarvo/timezones.bin;TARVO_GAZETTEER_FILE=${PROJECT_BINARY_DIR}/share/tarvo/gazetteer.bin")

# Tests in a real window under Xvfb: the X platform, the build tree's data files. Under the sanitizers
# libxkbcommon-x11 copies the keymap's names out of the X server's reply with strndup, and those
# names are not NUL-terminated there; strict_string_checks reports that system library's read, so
# those checks are off for these tests only.
set(TARVO_XVFB_TEST_ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;TARVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVO_ZONE_FILE=${PROJECT_BINARY_DIR}/share/tarvo/timezones.bin;TARVO_GAZETTEER_FILE=${PROJECT_BINARY_DIR}/share/tarvo/gazetteer.bin")
if(TARVO_SANITIZE)
  list(APPEND TARVO_XVFB_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")
endif()

# tarvo_add_module(<name> SOURCES ... LIBS ... [FOR <library>]): a module loaded on first use
# (lib<name>.so), built beside the executable and installed to <libdir>/tarvo. Its code reaches the
# program only through its table, so it may not leave a symbol undefined. FOR names the library that
# loads it: whatever links that library gets the module built with it.
function(tarvo_add_module name)
  cmake_parse_arguments(ARG "" "FOR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${TARVO_MODULE_BUILD_DIR})
  install(TARGETS ${name} LIBRARY DESTINATION ${TARVO_MODULE_INSTALL_DIR})
  if(ARG_FOR)
    add_dependencies(${ARG_FOR} ${name})
  endif()
endfunction()

# tarvo_glob_sources(<var> <dir>): every .cpp/.h of a folder (not recursive).
function(tarvo_glob_sources var dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${var} ${_src} PARENT_SCOPE)
endfunction()

# tarvo_add_test_suite(<name> SOURCES ... LIBS ... [ON_THEIR_OWN files...]): one GoogleTest binary,
# each test registered with CTest; runs headless. The files of a suite share most of their headers,
# so they are compiled a few at a time as one unit (the headers are read once per batch, not once per
# file); ON_THEIR_OWN names files whose file-local helpers clash with another file's. Tests of a
# fixture or suite whose name ends in "Grabs" write screen pictures; they carry the label `grabs`, so
# `ctest -LE grabs` leaves them out.
function(tarvo_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ON_THEIR_OWN" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(TARVO_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A fixture in a file's unnamed namespace is fine in a batch: the batch is one file too.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(_file ${ARG_ON_THEIR_OWN})
      set_source_files_properties(${_file} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # a suite run by itself, outside CTest, finds the modules of this build tree too
  target_compile_definitions(${name} PRIVATE TARVO_MODULE_BUILD_DIR="${TARVO_MODULE_BUILD_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${TARVO_TEST_ENVIRONMENT}")
  # gtest_discover_tests splits a list-valued property into separate words, so
  # only the first variable above would arrive; set the whole environment on
  # the discovered tests once CTest has read them.
  set(_env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${_env_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"${TARVO_TEST_ENVIRONMENT}\")\n"
    "  foreach(_test \${${name}_TESTS})\n"
    "    if(_test MATCHES \"Grabs\\\\.\")\n"
    "      set_tests_properties(\${_test} PROPERTIES LABELS grabs)\n"
    "    endif()\n"
    "  endforeach()\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_env_file}")
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(tarvo_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${_children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tarvo_add_screen_library(<name> <dir> [SOURCES ...] LIBS ...): a library of screens whose scenes
# register themselves with the scene registry at start-up (static registrars). Every .cpp/.h of
# <dir> (or only SOURCES, when given) goes into the archive <name>_objects; <name> is what others
# link, and it always takes the whole archive, so no registrar is dropped by the linker.
function(tarvo_add_screen_library name dir)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(_src ${ARG_SOURCES})
  else()
    file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  endif()
  add_library(${name}_objects STATIC ${_src})
  set_target_properties(${name}_objects PROPERTIES AUTOMOC ON)
  target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_objects PUBLIC ${ARG_LIBS})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
endfunction()

# tarvo_check_includes(<target> LAYER <name> FILES ... MAY_INCLUDE <prefixes>...): the layers stay
# as the library graph draws them. Before <target> builds, every file of FILES is read and the build
# fails when one includes a header of the project outside the path prefixes MAY_INCLUDE gives
# ("services/", "skydrawing/", or a file's own name stem such as "events/TRNotification"). The check
# runs again when one of the files changes.
function(tarvo_check_includes target)
  cmake_parse_arguments(ARG "" "LAYER" "FILES;MAY_INCLUDE" ${ARGN})
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_layer_files.txt")
  set(_stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_layer.stamp")
  string(REPLACE ";" "\n" _lines "${ARG_FILES}")
  file(GENERATE OUTPUT "${_list}" CONTENT "${_lines}\n")
  string(REPLACE ";" "|" _allowed "${ARG_MAY_INCLUDE}")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND ${CMAKE_COMMAND} "-DFILES_LIST=${_list}" "-DALLOWED=${_allowed}" "-DLAYER=${ARG_LAYER}"
            "-DSOURCE_ROOT=${PROJECT_SOURCE_DIR}" "-DSTAMP=${_stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    DEPENDS ${ARG_FILES} "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
    COMMENT "Checking the includes of ${ARG_LAYER}" VERBATIM)
  add_custom_target(${target}_layer DEPENDS "${_stamp}")
  add_dependencies(${target} ${target}_layer)
endfunction()

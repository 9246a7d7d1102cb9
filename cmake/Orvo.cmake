include(GNUInstallDirs)
# Where installed modules live; the program looks there after its own folder.
# (A Windows install is one folder: they lie in "modules" beside the program.)
if(WIN32)
  set(ORVO_MODULE_INSTALL_DIR modules)
else()
  set(ORVO_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/orvo/modules)
endif()
# The heavy libraries behind the modules (orvo_module) are required on Linux.
# A Windows build may be made before some of them are built for Windows: its
# module is then left out, and the feature says it is not available.
if(WIN32)
  set(ORVO_HEAVY_REQUIRED QUIET)
else()
  set(ORVO_HEAVY_REQUIRED REQUIRED)
endif()

# Where tests under Wine find the Windows libraries: the toolchain's prefix
# and MinGW's runtime (a list for Wine, its separator kept from CMake).
if(WIN32)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(libgcc_dir ${libgcc} DIRECTORY)
  set(ORVO_WINEPATH "${ORVO_WIN_PREFIX}/bin\\;${libgcc_dir}\\;/usr/x86_64-w64-mingw32/lib")
  # Wine shows the Linux file system as drive Z:; a Windows program needs the
  # drive letter to take a Linux path as absolute.
  set(ORVO_HOST_ROOT "Z:")
endif()

# Everything installed belongs to the main package unless it names another
# (the web engine's module goes to a package of its own).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME orvo)

# orvo_logic(name SOURCES ... LIBS ...): a subsystem's toolkit-free logic (Qt Core/Network at most).
function(orvo_logic name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC orvo_common Qt6::Core ${A_LIBS})
endfunction()

# orvo_windows(name SOURCES ... LIBS ...): a subsystem's forms and window classes.
function(orvo_windows name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC orvo_common Qt6::Widgets orvo_ui ${A_LIBS})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# orvo_test(name SOURCES ... LIBS ... [GUI] [XVFB] [SERVICES] [LABELS ...]):
#   a GoogleTest executable registered with ctest.
#   GUI   - runs with a QApplication on the offscreen platform.
#   XVFB  - runs under a private Xvfb with a window manager and a tray host.
#   SERVICES - needs the mail/HTTP test services started by ./test (label "services").
function(orvo_test name)
  cmake_parse_arguments(A "GUI;XVFB;SERVICES" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  # A Windows build runs under Wine the tests of the logic that is the same on
  # both systems or has a Windows back end (ORVO_WINDOWS_TESTS, tests/); the
  # others are declared but neither built nor run (ctest lists them disabled).
  set(exclude)
  if(WIN32 AND NOT name IN_LIST ORVO_WINDOWS_TESTS)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${exclude} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orvo_common GTest::gtest GTest::gmock ${A_LIBS})
  # Tests find the modules in the build's module folder.
  get_property(modules GLOBAL PROPERTY ORVO_MODULES)
  if(modules AND NOT exclude)
    add_dependencies(${name} ${modules})
  endif()
  if(A_GUI OR A_XVFB)
    target_link_libraries(${name} PRIVATE orvo_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE orvo_test_main_core)
  endif()
  set(labels ${A_LABELS})
  if(A_XVFB)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh $<TARGET_FILE:${name}>)
    list(APPEND labels xvfb)
    set(env "QT_QPA_PLATFORM=xcb")
    # Real window managers and tray hosts are timing-sensitive: run these alone.
    set(run_serial TRUE)
  elseif(A_GUI)
    add_test(NAME ${name} COMMAND ${name})
    list(APPEND labels gui)
    set(env "QT_QPA_PLATFORM=offscreen")
  else()
    add_test(NAME ${name} COMMAND ${name})
    list(APPEND labels logic)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(A_SERVICES)
    list(APPEND labels services)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # A program that stops dead inside Wine is tried again soon (test-windows.sh).
  if(WIN32 AND A_TIMEOUT GREATER 120)
    set(A_TIMEOUT 120)
  endif()
  if(run_serial)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(exclude)
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
  endif()
  if(WIN32)
    # Under Wine the test finds the Windows libraries through WINEPATH.
    list(APPEND labels windows)
    set(env "${env};WINEDEBUG=-all;WINEPATH=${ORVO_WINEPATH};QT_PLUGIN_PATH=${ORVO_WIN_PREFIX}/plugins")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "${env};ORVO_SOURCE_DIR=${ORVO_HOST_ROOT}${CMAKE_SOURCE_DIR};ORVO_SHARED_DIR=${ORVO_HOST_ROOT}${CMAKE_SOURCE_DIR}/../shared;ORVO_MODULE_PATH=${ORVO_HOST_ROOT}${CMAKE_BINARY_DIR}/run/modules")
endfunction()

# Sanitizer flags for every target of the tree, set before any target exists.
#   ORVO_SANITIZE: ASan + UBSan, the first undefined behaviour ends the program.
#   ORVO_FUZZ: the same plus libFuzzer's coverage, for the targets in fuzz/.
macro(orvo_sanitizers)
  if(ORVO_SANITIZE OR ORVO_FUZZ)
    set(orvo_sanitize_flags -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined -g1)
    if(ORVO_FUZZ)
      if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVO_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
      endif()
      list(APPEND orvo_sanitize_flags -fsanitize=fuzzer-no-link)
    endif()
    add_compile_options(${orvo_sanitize_flags})
    add_link_options(-fsanitize=address,undefined)
  endif()
endmacro()

# orvo_module(name SOURCES ... LIBS ... [COMPONENT package]): a feature that
#   needs a heavy library, built as a Qt plugin in run/modules and loaded with
#   orvo::loadModule when the feature is first used, so the library stays out
#   of the program's start. COMPONENT installs it into another package than
#   the main one.
function(orvo_module name)
  cmake_parse_arguments(A "" "COMPONENT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_COMPONENT)
    set(A_COMPONENT orvo)
  endif()
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE orvo_common Qt6::Core ${A_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/run/modules)
  install(TARGETS ${name} LIBRARY DESTINATION ${ORVO_MODULE_INSTALL_DIR} COMPONENT ${A_COMPONENT})
  set_property(GLOBAL APPEND PROPERTY ORVO_MODULES ${name})
endfunction()

# orvo_pictures(target NAME name DIR folder): compiles the pictures (*.svg,
# *.gif) and style sheets (*.qss) of a folder into the target's resources as
# ":/<name>/<file>". Windows builds carry no SVG module: each SVG is drawn to a
# PNG at twice its size at build time (rsvg-convert) and kept under the SVG's
# name, which the image reader then recognises by its content.
function(orvo_pictures target)
  cmake_parse_arguments(A "" "NAME;DIR" "" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${A_DIR}/*.svg ${A_DIR}/*.gif ${A_DIR}/*.qss)
  if(NOT WIN32)
    qt_add_resources(${target} ${A_NAME} PREFIX "/${A_NAME}" BASE ${A_DIR} FILES ${files})
    return()
  endif()
  find_program(ORVO_RSVG_CONVERT rsvg-convert REQUIRED)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures_${A_NAME})
  set(resources)
  foreach(file ${files})
    get_filename_component(file_name ${file} NAME)
    if(file MATCHES "\\.svg$")
      set(png ${out_dir}/${file_name}.png)
      add_custom_command(OUTPUT ${png} COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${ORVO_RSVG_CONVERT} -z 2 -f png -o ${png} ${file} DEPENDS ${file} VERBATIM)
      set(file ${png})
    endif()
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${file_name})
    list(APPEND resources ${file})
  endforeach()
  qt_add_resources(${target} ${A_NAME} PREFIX "/${A_NAME}" FILES ${resources})
endfunction()

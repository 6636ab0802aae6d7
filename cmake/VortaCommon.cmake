# Shared compile settings, found packages and the helpers every folder uses.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_path(FBCLIENT_INCLUDE_DIR ibase.h REQUIRED)
find_library(FBCLIENT_LIBRARY NAMES fbclient libfbclient.so.2 REQUIRED)
add_library(Firebird::fbclient UNKNOWN IMPORTED)
set_target_properties(Firebird::fbclient PROPERTIES
  IMPORTED_LOCATION ${FBCLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FBCLIENT_INCLUDE_DIR})

# The system's Firebird distribution: plugins, messages, intl and its own UDF folder.
set(VORTA_FB_HOME /usr/lib/x86_64-linux-gnu/firebird/3.0 CACHE PATH "Firebird 3 distribution folder")
find_program(VORTA_FB_SERVER firebird PATHS /usr/sbin REQUIRED)
find_program(VORTA_ISQL isql-fb REQUIRED)

# Warnings and strictness shared by all our C++ targets.
add_library(vorta_common INTERFACE)
target_compile_features(vorta_common INTERFACE cxx_std_20)
target_compile_options(vorta_common INTERFACE -Wall -Wextra)
# One include root: every include spells its path from the repository's top folder.
target_include_directories(vorta_common INTERFACE ${PROJECT_SOURCE_DIR})

# The sanitizer build of the whole program: everything that links vorta_common (the platform
# libraries, the client, vorta-db and every test program) is instrumented. The server library
# keeps its own VORTA_SANITIZE: the copy a test server loads must stay uninstrumented, since
# the server itself is.
set(VORTA_SANITIZE_CLIENT "" CACHE STRING "Sanitizers for the client, vorta-db and the tests, e.g. address,undefined")
if(VORTA_SANITIZE_CLIENT)
  target_compile_options(vorta_common INTERFACE -fsanitize=${VORTA_SANITIZE_CLIENT}
    -fno-omit-frame-pointer -fno-sanitize-recover=all)
  # The sanitizer's interceptor of crypt_r finds the real one only in a library loaded at start:
  # the embedded engine loads the server library (and with it libcrypt) too late for that.
  target_link_options(vorta_common INTERFACE -fsanitize=${VORTA_SANITIZE_CLIENT}
    "LINKER:--push-state,--no-as-needed,-lcrypt,--pop-state")
endif()

# Qt's strict string and connect rules for the Qt-based code.
add_library(vorta_qt_strict INTERFACE)
target_compile_definitions(vorta_qt_strict INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_FOREACH)
target_link_libraries(vorta_qt_strict INTERFACE vorta_common)

if(VORTA_BUILD_CLIENT)
  set(CMAKE_AUTOMOC ON)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Sql Test)
endif()

if(VORTA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VORTA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# vorta_add_test(NAME SOURCES ... LIBS ... [ENV k=v ...] [LABELS ...])
# One CTest entry per test program: a program shares one fixture database over its cases.
function(vorta_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main vorta_common)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(VORTA_SANITIZE_CLIENT MATCHES "address")
    # The leak check's own tracer can crash at exit; the wrapper tells that from a finding.
    add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/sanitized-run
             $<TARGET_FILE:${name}> --gtest_color=no)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "LC_ALL=ru_RU.UTF-8;QT_QPA_PLATFORM=offscreen;FIREBIRD=${VORTA_CLIENT_FBROOT};FIREBIRD_LOCK=${VORTA_CLIENT_FBROOT}/lock;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order, so that a new folder
# joins the build without editing its parent.
macro(vorta_add_subdirs)
  file(GLOB _vorta_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _vorta_children)
  foreach(_child IN LISTS _vorta_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

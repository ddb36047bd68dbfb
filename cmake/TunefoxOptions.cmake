# Shared compile settings, applied to every target of the project through tunefox_options.
add_library(tunefox_options INTERFACE)
target_compile_options(tunefox_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  # Options structs are filled with designated initializers that name only what differs.
  -Wno-missing-field-initializers
  # Colour maths and the seeded draw must give the same bits on every build.
  -ffp-contract=off)
if(TUNEFOX_WERROR)
  target_compile_options(tunefox_options INTERFACE -Werror)
endif()
if(TUNEFOX_SANITIZERS)
  list(JOIN TUNEFOX_SANITIZERS "," _sanitizers)
  target_compile_options(tunefox_options INTERFACE -fsanitize=${_sanitizers} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(tunefox_options INTERFACE -fsanitize=${_sanitizers})
endif()
target_compile_definitions(tunefox_options INTERFACE QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# tunefox_add_library(NAME folder SOURCES ... DEPS ...): one static library per folder of src/.
function(tunefox_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC tunefox_options ${ARG_DEPS})
  # Product code spells out every text's encoding; tests may write plain literals.
  target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING)
endfunction()

# tunefox_add_test(NAME SOURCES ... DEPS ... [ENVIRONMENT VAR=value ...] [ONE_PROCESS]): a GoogleTest executable
# registered with CTest. Its main (tests/support) sets QT_QPA_PLATFORM=offscreen; data paths are compile
# definitions. ONE_PROCESS registers the whole executable as one CTest test, for cases that share what is
# costly to start (an app on its catalogue) instead of starting it once a case. WINDOW marks tests that drive
# the whole app in a window on its catalogue: they take turns, so that a full parallel run cannot starve
# their waits.
function(tunefox_add_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS;WINDOW" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tunefox_options tunefox_testsupport ${ARG_DEPS})
  set(properties)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_WINDOW)
    list(APPEND properties RESOURCE_LOCK tunefox_app_window)
  endif()
  if(ARG_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    if(properties)
      set_tests_properties(${name} PROPERTIES ${properties})
    endif()
  elseif(properties)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

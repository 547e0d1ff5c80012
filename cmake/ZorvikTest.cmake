# SPDX-License-Identifier: MIT
# zorvik_add_test(<name> SOURCES <files...> LIBS <libs...> [WIDGETS])
# One GoogleTest program per class or concern. WIDGETS tests get a QApplication on
# Qt's offscreen platform (testsupport's main); the others a QCoreApplication.
# On Windows there is no Qt: a test program gets a plain GoogleTest main and runs under
# Wine (the toolchain's emulator), one short line per test (--gtest_brief: every console
# line costs about a millisecond there); WIDGETS tests are not built.
# testrounds.h: the full number of generated rounds with ZORVIK_LONG_TESTS.
function(zorvik_test_rounds name)
  if(ZORVIK_LONG_TESTS)
    target_compile_definitions(${name} PRIVATE ZORVIK_LONG_TESTS=1)
  endif()
endfunction()

function(zorvik_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  if(WIN32)
    if(ARG_WIDGETS)
      return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    zorvik_test_rounds(${name})
    target_link_libraries(${name} PRIVATE zorvik_testmain_win32 ${ARG_LIBS} GTest::gtest)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEDEBUG=-all" TIMEOUT 300)
    if(name IN_LIST ZORVIK_WINDOWS_PENDING_TESTS)
      set_tests_properties(${name} PROPERTIES LABELS pending)
    endif()
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  zorvik_test_rounds(${name})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE zorvik_testmain_widgets)
  else()
    target_link_libraries(${name} PRIVATE zorvik_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testsupport/lsan.supp;ASAN_OPTIONS=detect_stack_use_after_return=1"
    TIMEOUT 300)
endfunction()

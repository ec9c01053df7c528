# GoogleTest suites. The native suite runs directly; the Windows suite is
# cross-built from the same sources and run under Wine (scripts/wine-run.sh,
# set as the cross-compiling emulator, with a prefix of its own in the build
# tree).
if(WIN32)
  set(GTEST_SRC /usr/src/googletest/googletest)
  add_library(gtest_win STATIC ${GTEST_SRC}/src/gtest-all.cc ${GTEST_SRC}/src/gtest_main.cc)
  target_include_directories(gtest_win SYSTEM PUBLIC ${GTEST_SRC}/include PRIVATE ${GTEST_SRC})
  set(KAVRO_GTEST gtest_win)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
else()
  find_package(GTest REQUIRED)
  set(KAVRO_GTEST GTest::gtest_main)
endif()

file(GLOB KAVRO_TEST_SOURCES CONFIGURE_DEPENDS tests/*_test.cpp)
if(WIN32)
  list(FILTER KAVRO_TEST_SOURCES EXCLUDE REGEX "_posix_test\\.cpp$")
else()
  list(FILTER KAVRO_TEST_SOURCES EXCLUDE REGEX "_win32_test\\.cpp$")
endif()
file(GLOB KAVRO_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)

add_executable(kavro_tests ${KAVRO_TEST_SOURCES} ${KAVRO_TEST_SUPPORT})
target_include_directories(kavro_tests PRIVATE tests src)
target_link_libraries(kavro_tests PRIVATE kavro_ui kavro_logic ${KAVRO_GTEST})
target_compile_options(kavro_tests PRIVATE -Wall -Wextra)
add_dependencies(kavro_tests standin)

# The stand-in application, for tests that need a real "dalvo-crm.exe"
# process; under Wine the Unix root is the drive Z:.
set(STANDIN_PATH "${CMAKE_BINARY_DIR}/standin/dalvo-crm.exe")
if(WIN32)
  string(REPLACE "/" "\\\\" STANDIN_PATH_WIN "${STANDIN_PATH}")
  set(STANDIN_PATH "Z:${STANDIN_PATH_WIN}")
endif()
target_compile_definitions(kavro_tests PRIVATE KAVRO_TEST_STANDIN="${STANDIN_PATH}"
  KAVRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

add_test(NAME unit COMMAND kavro_tests --gtest_color=no)
set_tests_properties(unit PROPERTIES TIMEOUT 900)

# Benchmarks (native only, not part of the test run): one program per file.
if(NOT WIN32)
  find_package(benchmark QUIET)
  file(GLOB KAVRO_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
  if(benchmark_FOUND)
    foreach(src ${KAVRO_BENCH_SOURCES})
      get_filename_component(name ${src} NAME_WE)
      add_executable(${name} ${src} ${KAVRO_TEST_SUPPORT})
      target_include_directories(${name} PRIVATE tests src)
      target_link_libraries(${name} PRIVATE kavro_ui kavro_logic benchmark::benchmark GTest::gtest)
      target_compile_definitions(${name} PRIVATE KAVRO_TEST_STANDIN="${STANDIN_PATH}")
      add_dependencies(${name} standin)
    endforeach()
  endif()
endif()

# A shortcut saved by the Windows build under Wine, read by Debian's lnkinfo.
if(WIN32)
  add_test(NAME lnkinfo_reads_wine_shortcut
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/interop/lnkinfo_reads_wine_shortcut.sh
            ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:kavro_tests>)
endif()

# The screen-reader client of tests/gui/msaa_walk.sh: reads and drives the
# wizard through Microsoft Active Accessibility from a second process.
if(WIN32)
  add_executable(msaa_client tests/gui/msaa_client.cpp)
  target_compile_options(msaa_client PRIVATE ${KAVRO_WARNINGS})
  target_link_libraries(msaa_client PRIVATE uuid oleacc ole32 oleaut32)
endif()

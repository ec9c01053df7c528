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
target_compile_options(kavro_tests PRIVATE -Wall -Wextra $<$<BOOL:${KAVRO_WERROR}>:-Werror>)
add_dependencies(kavro_tests standin)

# The stand-in application, for tests that need a real "dalvo-crm.exe"
# process; under Wine the Unix root is the drive Z:.
function(kavro_test_path var path)  # the path as the test program sees it
  if(WIN32)
    string(REPLACE "/" "\\\\" win "${path}")
    set(path "Z:${win}")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
kavro_test_path(STANDIN_PATH "${CMAKE_BINARY_DIR}/standin/dalvo-crm.exe")
# The payload's original files, to compare what an install writes with.
kavro_test_path(PAYLOAD_EXE_PATH "${KAVRO_PAYLOAD_EXE_FILE}")
kavro_test_path(PAYLOAD_ICON_PATH "${KAVRO_PAYLOAD_ICON}")
kavro_test_path(LOGO_PATH "${KAVRO_LOGO}")
target_compile_definitions(kavro_tests PRIVATE KAVRO_TEST_STANDIN="${STANDIN_PATH}"
  KAVRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KAVRO_TEST_PAYLOAD_EXE="${PAYLOAD_EXE_PATH}"
  KAVRO_TEST_PAYLOAD_ICON="${PAYLOAD_ICON_PATH}" KAVRO_TEST_LOGO="${LOGO_PATH}")

add_test(NAME unit COMMAND kavro_tests --gtest_color=no)
set_tests_properties(unit PROPERTIES TIMEOUT 900)

# Benchmarks (native only, not part of the test run): one program per file.
if(NOT WIN32)
  find_package(benchmark QUIET)
  file(GLOB KAVRO_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
  list(FILTER KAVRO_BENCH_SOURCES EXCLUDE REGEX "/install_timing\\.cpp$")  # no GoogleTest benchmark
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

# The install job against a plain copy, on both builds (built on request:
# cmake --build <dir> --target install_timing).
if(WIN32)
  set(plain_copy_impl bench/support/plain_copy_win32.cpp)
else()
  set(plain_copy_impl bench/support/plain_copy_posix.cpp)
endif()
add_executable(install_timing EXCLUDE_FROM_ALL bench/install_timing.cpp ${plain_copy_impl}
  ${KAVRO_TEST_SUPPORT})
target_include_directories(install_timing PRIVATE bench tests src)
target_link_libraries(install_timing PRIVATE kavro_logic ${KAVRO_GTEST})  # the fixtures report through GoogleTest
target_compile_options(install_timing PRIVATE ${KAVRO_WARNINGS})

# A shortcut saved by the Windows build under Wine, read by Debian's lnkinfo.
if(WIN32)
  add_test(NAME lnkinfo_reads_wine_shortcut
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/interop/lnkinfo_reads_wine_shortcut.sh
            ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:kavro_tests>)
endif()

# The full-disk tests of the Windows suite under Wine, on a tmpfs mounted for
# them (as root; otherwise they skip).
if(WIN32)
  add_test(NAME full_disk_wine
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/interop/small_disk_wine.sh
            ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:kavro_tests>)
endif()

# The tests of the two threads (the worker channel, the job, start_job and
# the window's polling), for the ThreadSanitizer build (scripts/build.sh tsan).
if(KAVRO_TSAN)
  add_executable(kavro_thread_tests tests/worker_channel_test.cpp tests/update_test.cpp
                 tests/startup_work_test.cpp
                 ${KAVRO_TEST_SUPPORT})
  target_include_directories(kavro_thread_tests PRIVATE tests src)
  target_link_libraries(kavro_thread_tests PRIVATE kavro_ui kavro_logic ${KAVRO_GTEST})
  target_compile_options(kavro_thread_tests PRIVATE -Wall -Wextra $<$<BOOL:${KAVRO_WERROR}>:-Werror>)
  target_compile_definitions(kavro_thread_tests PRIVATE KAVRO_TEST_STANDIN="${STANDIN_PATH}"
    KAVRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(kavro_thread_tests standin)
endif()

# The screen-reader client of tests/gui/msaa_walk.sh: reads and drives the
# wizard through Microsoft Active Accessibility from a second process.
if(WIN32)
  add_executable(msaa_client tests/gui/msaa_client.cpp)
  target_compile_options(msaa_client PRIVATE ${KAVRO_WARNINGS})
  target_link_libraries(msaa_client PRIVATE uuid oleacc ole32 oleaut32)
endif()

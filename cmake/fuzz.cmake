# libFuzzer targets, one per reader of outside input (tests/fuzz/*_fuzz.cpp).
# Built with clang only, in a build folder of their own (scripts/build.sh
# fuzz); run for a bounded time by tests/fuzz/run.sh.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KAVRO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()
file(GLOB KAVRO_FUZZ_SOURCES CONFIGURE_DEPENDS tests/fuzz/*_fuzz.cpp)
add_custom_target(fuzz_targets)
foreach(src ${KAVRO_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_include_directories(${name} PRIVATE src tests/fuzz)
  target_compile_options(${name} PRIVATE ${KAVRO_WARNINGS})
  target_link_libraries(${name} PRIVATE kavro_logic)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(fuzz_targets ${name})
endforeach()

# wl_library(NAME DIR DEPS...): one static library per source folder; every .cpp in the
# folder belongs to it, so adding a unit needs no CMake edit.
function(wl_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT sources)
    # A folder whose units are still to come builds as an empty library.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# wl_test(NAME DIR LABEL DEPS...): one GoogleTest program per test folder, run as one CTest
# test with the given label and the offscreen test environment.
function(wl_test name dir label)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE wl_test_support ${ARGN})
  add_test(NAME ${name} COMMAND ${name})
  # Under the sanitizers a test program runs several times as long.
  set(timeout 300)
  if(WIRELOOK_SANITIZE)
    set(timeout 900)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${label}" TIMEOUT ${timeout}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/assets/fonts.conf;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp;ASAN_OPTIONS=fast_unwind_on_malloc=0")
endfunction()

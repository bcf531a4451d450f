# A layer's include root in the build tree: one forwarding header for each
# header of the layer's own folders, at the path it is included by
# ("tracking/visible_tree.h"). src/ itself is on no include path, so a target
# finds the headers of its own layer and of the layers it links, and a header
# of any other layer is not found. Forwarding files rather than links, so the
# same tree works wherever the build runs.
function(tallyhawk_layer_root root)
  set(wanted)
  foreach(dir IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src
         ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    foreach(header IN LISTS headers)
      file(CONFIGURE OUTPUT ${root}/${header}
           CONTENT "#include \"${PROJECT_SOURCE_DIR}/src/${header}\"\n" @ONLY)
      list(APPEND wanted ${root}/${header})
    endforeach()
  endforeach()
  # Forwarders of headers that were removed or renamed since.
  file(GLOB_RECURSE stale ${root}/*.h)
  if(wanted)
    list(REMOVE_ITEM stale ${wanted})
  endif()
  if(stale)
    file(REMOVE ${stale})
  endif()
endfunction()

# One static library per layer, globbed from its folders. DEPS names the
# layers it may use (docs/architecture.md gives the order); it sees their
# headers and its own, no others.
function(tallyhawk_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cc)
    list(APPEND sources ${found})
  endforeach()
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  tallyhawk_layer_root(${root} ${ARG_DIRS})
  # The objects are compiled once and go both into the layer's static
  # library and into the shared module.
  add_library(${name}_obj OBJECT ${sources})
  target_include_directories(${name}_obj PUBLIC ${TALLYHAWK_PUBLIC_INCLUDE_DIRS} ${root})
  target_link_libraries(${name}_obj PUBLIC ${ARG_DEPS})
  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_obj>)
  target_include_directories(${name} PUBLIC ${TALLYHAWK_PUBLIC_INCLUDE_DIRS} ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# A test executable from every *_test.cc of a folder, registered with CTest.
# LABELS "threaded" also runs it in the ThreadSanitizer build; ENV adds
# NAME=value pairs to the test's environment; EXCLUDE leaves files out.
function(tallyhawk_tests name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;LABELS;ENV;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cc)
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}"
                       ENVIRONMENT "TALLYHAWK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_ENV)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${ARG_ENV})
  endif()
endfunction()

# The POSIX backend's build: the system libraries the platform layer uses,
# and the module's link on ELF systems, where a version script exports only
# the C entry points and -z nodelete keeps the code mapped for the worker
# thread that runs until the process ends.
set(TALLYHAWK_PLATFORM_LIBS Threads::Threads ${CMAKE_DL_LIBS})

# Every program linking the platform layer keeps the module's version note
# (version_note.cc), which nothing refers to by name.
function(tallyhawk_platform_library target)
  target_link_options(${target} INTERFACE "LINKER:--undefined=tallyhawk_version_note")
endfunction()

function(tallyhawk_platform_module target)
  set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exports.map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${exports}" "LINKER:-z,nodelete")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports})
endfunction()

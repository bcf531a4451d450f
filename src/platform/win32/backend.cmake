# The Win32 backend's build: the system DLLs the platform layer calls, and
# the module's link as tallyhawk.dll: the .def file names its two exports,
# a version resource carries the project version, it pins itself when
# loaded (dll_main.cc), and the compiler's runtime is linked in, so it
# imports system DLLs only.
set(TALLYHAWK_PLATFORM_LIBS Threads::Threads oleaut32 ole32 shell32 shlwapi user32 gdi32 version advapi32)

function(tallyhawk_platform_library target)
endfunction()

# Called where `version_parts` (the four-part project version) is set.
function(tallyhawk_platform_module target)
  enable_language(RC)
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(TALLYHAWK_VERSION_PARTS "${version_parts}")
  configure_file(${dir}/module/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tallyhawk_version.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/module/tallyhawk.def ${dir}/module/dll_main.cc
                                   ${CMAKE_CURRENT_BINARY_DIR}/tallyhawk_version.rc)
  set_target_properties(${target} PROPERTIES PREFIX "")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${dir}/module/tallyhawk.def)
endfunction()

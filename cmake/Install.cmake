# Installs the module, its public headers, a CMake package config
# (find_package(tallyhawk) gives tallyhawk::tallyhawk) and a pkg-config file;
# with the Qt adapter built, the adapter too (cmake/InstallQt.cmake).
include(CMakePackageConfigHelpers)

install(TARGETS tallyhawk EXPORT tallyhawkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/tallyhawk ${TALLYHAWK_PLATFORM_INCLUDE_DIR}/tallyhawk
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT tallyhawkTargets NAMESPACE tallyhawk::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tallyhawk)

configure_package_config_file(cmake/tallyhawkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/tallyhawkConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tallyhawk)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/tallyhawkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tallyhawkConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/tallyhawkConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tallyhawk)

# The pkg-config file is written when it is installed, with the prefix of
# that install (`cmake --install --prefix` included; DESTDIR is not part of
# it), so an install into /usr on a multiarch layout reads prefix=/usr and
# libdir=${prefix}/lib/x86_64-linux-gnu. Absolute install folders are
# written as they are.
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(TALLYHAWK_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(TALLYHAWK_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
# tallyhawk_install_pc(NAME) writes cmake/NAME.pc.in that way.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(pc_destination "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
else()
  set(pc_destination "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endif()
function(tallyhawk_install_pc name)
  set(pc_file ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${name}.pc)
  install(CODE "
    set(TALLYHAWK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(TALLYHAWK_PC_LIBDIR [[${TALLYHAWK_PC_LIBDIR}]])
    set(TALLYHAWK_PC_INCLUDEDIR [[${TALLYHAWK_PC_INCLUDEDIR}]])
    set(PROJECT_VERSION [[${PROJECT_VERSION}]])
    configure_file([[${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in]] [[${pc_file}]] @ONLY)
    file(INSTALL DESTINATION \"${pc_destination}\" TYPE FILE FILES [[${pc_file}]])
  ")
endfunction()
tallyhawk_install_pc(tallyhawk)

if(TARGET tallyhawk-qt)
  include(cmake/InstallQt.cmake)
endif()

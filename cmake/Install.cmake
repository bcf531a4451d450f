# Installs the module, its public headers, a CMake package config
# (find_package(tallyhawk) gives tallyhawk::tallyhawk) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS tallyhawk EXPORT tallyhawkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/tallyhawk DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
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

configure_file(cmake/tallyhawk.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tallyhawk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tallyhawk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

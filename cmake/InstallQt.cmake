# Installs the Qt adapter next to the module: libtallyhawk-qt.a with its
# headers (tallyhawk/qt/), the target tallyhawk::tallyhawk-qt for
# find_package(tallyhawk COMPONENTS qt), tallyhawk-qt.pc, and the generic
# plugin in the Qt plugin folder under the prefix, where Debian's Qt looks
# when the prefix is /usr.
set(TALLYHAWK_QT_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/qt6/plugins" CACHE STRING
    "Qt plugin folder the generic plugin is installed under (in generic/)")

install(TARGETS tallyhawk-qt EXPORT tallyhawkQtTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY adapters/qt/include/tallyhawk/qt DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tallyhawk)
install(EXPORT tallyhawkQtTargets NAMESPACE tallyhawk::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tallyhawk)
install(TARGETS tallyhawk-qt-plugin LIBRARY DESTINATION ${TALLYHAWK_QT_PLUGINDIR}/generic)
tallyhawk_install_pc(tallyhawk-qt)

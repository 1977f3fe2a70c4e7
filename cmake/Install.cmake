# Installation: the shared library with its versioned soname, the public header, the
# simulated GPU runtime it runs on (library and headers, under include/gpusim so they never
# shadow a real runtime's headers), a CMake package and pkg-config files.
include(CMakePackageConfigHelpers)

# Installed libraries find each other beside themselves.
set_target_properties(vexa gpusim PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS vexa gpusim EXPORT vexaTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vexa.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/platform/include/cuda_runtime.h
              ${PROJECT_SOURCE_DIR}/platform/include/cublas.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gpusim)

set(VEXA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vexa)
install(EXPORT vexaTargets NAMESPACE vexa:: DESTINATION ${VEXA_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vexaConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/vexaConfig.cmake
                              INSTALL_DESTINATION ${VEXA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vexaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vexaConfig.cmake ${PROJECT_BINARY_DIR}/vexaConfigVersion.cmake
        DESTINATION ${VEXA_CMAKE_DIR})

# The pkg-config files find the prefix from their own folder (${pcfiledir}), so an install
# made under another prefix (cmake --install --prefix) or moved stays usable.
file(RELATIVE_PATH VEXA_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" VEXA_PC_PREFIX "${VEXA_PC_PREFIX}")
foreach(pc vexa gpusim)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

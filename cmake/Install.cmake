# Install rules for what a program outside the project uses: the shared
# library with its public header, pkg-config and CMake package files, and
# the enhancer command line. The library's data is installed into
# ZIRIDA_INSTALL_DATADIR by the tools that make it (tools/landmark_model,
# tools/face_networks). Tests, benchmarks, generators and the other
# programs are not installed.
include(CMakePackageConfigHelpers)

# The data folder of the configured prefix, and the same folder relative to
# the library's folder: the installed library tries the relative one first,
# so a tree installed with another prefix, or moved as a whole, still finds
# its data.
set(zarada_full_datadir "${CMAKE_INSTALL_FULL_DATADIR}/zarada_64")
file(RELATIVE_PATH zarada_data_from_libdir "${CMAKE_INSTALL_FULL_LIBDIR}" "${zarada_full_datadir}")
set_property(SOURCE "${CMAKE_SOURCE_DIR}/library/faces/model_files.cpp" TARGET_DIRECTORY zarada_obj
  APPEND PROPERTY COMPILE_DEFINITIONS
  "ZIRIDA_INSTALL_DATA_DIR=\"${zarada_full_datadir}/\""
  "ZIRIDA_DATA_DIR_FROM_LIBDIR=\"${zarada_data_from_libdir}\"")

install(TARGETS zarada_64 EXPORT zarada_64Targets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES "${CMAKE_SOURCE_DIR}/library/api/zarada_64.h" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

# The command line finds the library beside its own folder, wherever the
# tree lies; a system library folder needs no search path.
if(NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  file(RELATIVE_PATH zarada_lib_from_bindir "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
  set_target_properties(ZiridaCommandline PROPERTIES INSTALL_RPATH "$ORIGIN/${zarada_lib_from_bindir}")
endif()
install(TARGETS ZiridaCommandline RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# pkg-config: paths relative to the .pc file's own folder, so they hold for
# any prefix the tree is installed under.
set(zarada_pc_dir "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH zarada_pc_to_prefix "${zarada_pc_dir}" "${CMAKE_INSTALL_PREFIX}")
file(RELATIVE_PATH zarada_pc_libdir "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_LIBDIR}")
file(RELATIVE_PATH zarada_pc_includedir "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
string(REGEX REPLACE "/$" "" zarada_pc_to_prefix "/${zarada_pc_to_prefix}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/zarada_64.pc.in" "${CMAKE_BINARY_DIR}/zarada_64.pc" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/zarada_64.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# CMake package: find_package(zarada_64) gives the target zarada_64::zarada_64.
set(zarada_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/zarada_64")
install(EXPORT zarada_64Targets NAMESPACE zarada_64:: DESTINATION "${zarada_cmake_dir}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/zarada_64Config.cmake.in"
  "${CMAKE_BINARY_DIR}/zarada_64Config.cmake" INSTALL_DESTINATION "${zarada_cmake_dir}")
write_basic_package_version_file("${CMAKE_BINARY_DIR}/zarada_64ConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/zarada_64Config.cmake" "${CMAKE_BINARY_DIR}/zarada_64ConfigVersion.cmake"
  DESTINATION "${zarada_cmake_dir}")

# Tests of the installed tree: install into a prefix inside the build
# folder, build a program against it with pkg-config and with
# find_package, run it and the installed command line.
if(ZIRIDA_BUILD_TESTS)
  set(zarada_layout_relative TRUE)
  foreach(dir LIBDIR BINDIR INCLUDEDIR DATADIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
      set(zarada_layout_relative FALSE)
    endif()
  endforeach()
  if(zarada_layout_relative)
    set(zarada_test_work "${CMAKE_BINARY_DIR}/installed_tree_test")
    if(ZIRIDA_FACE_NETWORK_LICENSE)
      set(zarada_face_networks ON)
    else()
      set(zarada_face_networks OFF)
    endif()
    if(ZIRIDA_LANDMARK_NETWORK_LICENSE)
      set(zarada_landmark_network ON)
    else()
      set(zarada_landmark_network OFF)
    endif()
    set(zarada_sanitize_flags "")
    if(ZIRIDA_SANITIZE)
      set(zarada_sanitize_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
    endif()
    foreach(step install pkg_config find_package commandline)
      add_test(NAME installed_tree_${step}
        COMMAND "${CMAKE_COMMAND}" -DSTEP=${step} -DBUILD=${CMAKE_BINARY_DIR}
          "-DSOURCE=${CMAKE_CURRENT_LIST_DIR}/tests/installed_program"
          "-DPREFIX=${zarada_test_work}/prefix" "-DWORK=${zarada_test_work}/${step}"
          -DVERSION=${PROJECT_VERSION} "-DBUILD_TYPE=${CMAKE_BUILD_TYPE}"
          "-DCC=${CMAKE_C_COMPILER}" "-DSANITIZE_FLAGS=${zarada_sanitize_flags}"
          "-DGENERATOR=${CMAKE_GENERATOR}" "-DSHARED=${ZIRIDA_SHARED_DIR}"
          -DFACE_NETWORKS=${zarada_face_networks} -DLANDMARK_NETWORK=${zarada_landmark_network}
          "-DLIBDIR=${CMAKE_INSTALL_LIBDIR}" "-DBINDIR=${CMAKE_INSTALL_BINDIR}"
          "-DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}" "-DDATADIR=${CMAKE_INSTALL_DATADIR}"
          -P "${CMAKE_CURRENT_LIST_DIR}/tests/installed_tree_test.cmake")
      set_tests_properties(installed_tree_${step} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
      if(step STREQUAL "install")
        set_tests_properties(installed_tree_${step} PROPERTIES FIXTURES_SETUP zarada_64_installed)
      else()
        set_tests_properties(installed_tree_${step} PROPERTIES FIXTURES_REQUIRED zarada_64_installed)
      endif()
    endforeach()
  endif()
endif()

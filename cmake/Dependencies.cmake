# Every third-party library the system uses, as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
find_package(OpenSSL REQUIRED)
# Debian's split OpenCV packages ship headers and libraries without the
# CMake package files, so the three modules are located directly.
find_path(OpenCV_INCLUDE_DIRS opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc dnn)
  find_library(OpenCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(opencv_${module} UNKNOWN IMPORTED)
  set_target_properties(opencv_${module} PROPERTIES
    IMPORTED_LOCATION "${OpenCV_${module}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${OpenCV_INCLUDE_DIRS}")
endforeach()
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
# LibRaw's parallel stages use the compiler's OpenMP runtime, which the raw
# decoder asks for the team threads whose work it counts (only that source
# is built with OpenMP).
find_package(OpenMP REQUIRED COMPONENTS CXX)

add_library(zirida_deps INTERFACE)
target_link_libraries(zirida_deps INTERFACE
  JPEG::JPEG PNG::PNG TIFF::TIFF ZLIB::ZLIB
  PkgConfig::LCMS2 PkgConfig::WEBP PkgConfig::LIBRAW
  opencv_core opencv_imgproc opencv_dnn
  OpenSSL::Crypto PkgConfig::CRYPTOPP ${OpenMP_gomp_LIBRARY} Threads::Threads)
target_include_directories(zirida_deps SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})

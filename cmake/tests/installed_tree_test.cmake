# Checks of the installed tree, one STEP per CTest test:
#   install       installs the build into PREFIX and checks the exact list
#                 of files, the library's soname, the pass phrase's
#                 permissions and that no program looks into the build tree
#                 for libraries;
#   pkg_config    builds enhance_photo with pkg-config and runs it, with
#                 and without ZIRIDA_DATA_DIR;
#   find_package  builds it with find_package(zarada_64) and runs it;
#   commandline   runs the installed ZiridaCommandline -v and checks that
#                 it loads the installed library.
# Variables: STEP, BUILD, SOURCE, PREFIX, WORK, VERSION, BUILD_TYPE, CC,
# SANITIZE_FLAGS, GENERATOR, SHARED, FACE_NETWORKS (ON when the library
# embeds the face networks), LANDMARK_NETWORK (ON when the build carries the
# shared landmark network and installs its licence), and the install folders LIBDIR, BINDIR,
# INCLUDEDIR, DATADIR (relative to PREFIX).

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${STEP}: ${text}")
endfunction()

# Runs a command; fails with its output unless it returns 0.
function(run out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(JOIN " " line ${ARGN})
    fail("`${line}` returned ${rc}\n${out}\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The program runs as on a machine without the build: no library or data
# folder named in the environment.
unset(ENV{LD_LIBRARY_PATH})
unset(ENV{ZIRIDA_DATA_DIR})
unset(ENV{ZIRIDA_MODEL_PHRASE})

function(check_dynamic_section file expect_runpath)
  run(dyn readelf -d "${file}")
  set(path "")
  if(dyn MATCHES "Library r(un)?path: \\[([^\n]*)\\]")
    set(path "${CMAKE_MATCH_2}")
  endif()
  if(NOT path STREQUAL expect_runpath)
    fail("${file}: library search path \"${path}\", expected \"${expect_runpath}\"")
  endif()
endfunction()

# Runs enhance_photo on the shared portrait; checks the JPEG it writes and
# the faces it reports. EXPECT_EYES: eye boxes of the first face.
function(run_program program tag expect_eyes)
  set(output "${WORK}/${tag}.jpg")
  file(REMOVE "${output}")
  execute_process(COMMAND "${program}" "${PHOTO}" "${output}" WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("${tag}: enhance_photo returned ${rc}\n${out}\n${err}")
  endif()
  message(STATUS "${tag}: ${out}")
  if(NOT out MATCHES "^ZIRIDA [0-9]+\\.[0-9]+\\.[0-9]+[^\n]*: 512x512, ([0-9]+) faces, ([0-9]+) eye boxes\n$")
    fail("${tag}: unexpected report \"${out}\"")
  endif()
  set(faces ${CMAKE_MATCH_1})
  set(eyes ${CMAKE_MATCH_2})
  if(FACE_NETWORKS)
    if(NOT faces EQUAL 1 OR NOT eyes EQUAL expect_eyes)
      fail("${tag}: ${faces} faces and ${eyes} eye boxes; expected 1 face with ${expect_eyes}")
    endif()
    if(expect_eyes EQUAL 2 AND NOT err STREQUAL "")
      fail("${tag}: the library wrote warnings:\n${err}")
    endif()
    # Without the network the warning names where it was looked for.
    if(expect_eyes EQUAL 0 AND DEFINED ENV{ZIRIDA_DATA_DIR})
      string(FIND "${err}" "$ENV{ZIRIDA_DATA_DIR}/" at)
      if(at LESS 0)
        fail("${tag}: the missing network's warning does not name $ENV{ZIRIDA_DATA_DIR}:\n${err}")
      endif()
    endif()
  endif()
  file(SIZE "${output}" size)
  file(READ "${output}" head LIMIT 3 HEX)
  if(NOT head STREQUAL "ffd8ff" OR size LESS 10000)
    fail("${tag}: ${output} is no JPEG photo (${size} bytes, starts ${head})")
  endif()
endfunction()

set(PHOTO "")
if(STEP MATCHES "^(pkg_config|find_package)$")
  if(DEFINED ENV{ZIRIDA_SHARED_DIR} AND NOT "$ENV{ZIRIDA_SHARED_DIR}" STREQUAL "")
    set(SHARED "$ENV{ZIRIDA_SHARED_DIR}")
  endif()
  set(PHOTO "${SHARED}/testdata/photos/astronaut.png")
  if(NOT EXISTS "${PHOTO}")
    message(STATUS "SKIPPED: shared photo ${PHOTO} not found")
    return()
  endif()
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  separate_arguments(sanitize UNIX_COMMAND "${SANITIZE_FLAGS}")
endif()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run(out "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}")

  string(TOLOWER "${BUILD_TYPE}" config)
  if(config STREQUAL "")
    set(config noconfig)
  endif()
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  set(expected
    "${BINDIR}/ZiridaCommandline"
    "${INCLUDEDIR}/zarada_64.h"
    "${LIBDIR}/libzarada_64.so"
    "${LIBDIR}/libzarada_64.so.${major}"
    "${LIBDIR}/libzarada_64.so.${VERSION}"
    "${LIBDIR}/pkgconfig/zarada_64.pc"
    "${LIBDIR}/cmake/zarada_64/zarada_64Config.cmake"
    "${LIBDIR}/cmake/zarada_64/zarada_64ConfigVersion.cmake"
    "${LIBDIR}/cmake/zarada_64/zarada_64Targets.cmake"
    "${LIBDIR}/cmake/zarada_64/zarada_64Targets-${config}.cmake"
    "${DATADIR}/zarada_64/FLD211025.bin.kmx"
    "${DATADIR}/zarada_64/FLD211025.xml.kmx"
    "${DATADIR}/zarada_64/models.phrase")
  if(FACE_NETWORKS)
    list(APPEND expected "${DATADIR}/zarada_64/LICENSE.face-networks")
  endif()
  if(LANDMARK_NETWORK)
    list(APPEND expected "${DATADIR}/zarada_64/LICENSE.landmark-network")
  endif()
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
  list(SORT installed)
  list(SORT expected)
  if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " installed "${installed}")
    string(REPLACE ";" "\n  " expected "${expected}")
    fail("installed files:\n  ${installed}\nexpected:\n  ${expected}")
  endif()

  file(READ_SYMLINK "${PREFIX}/${LIBDIR}/libzarada_64.so" link)
  file(READ_SYMLINK "${PREFIX}/${LIBDIR}/libzarada_64.so.${major}" solink)
  if(NOT link STREQUAL "libzarada_64.so.${major}" OR NOT solink STREQUAL "libzarada_64.so.${VERSION}")
    fail("library links: libzarada_64.so -> ${link}, libzarada_64.so.${major} -> ${solink}")
  endif()
  run(dyn readelf -d "${PREFIX}/${LIBDIR}/libzarada_64.so.${VERSION}")
  if(NOT dyn MATCHES "Library soname: \\[libzarada_64\\.so\\.${major}\\]")
    fail("the library's soname is not libzarada_64.so.${major}:\n${dyn}")
  endif()
  check_dynamic_section("${PREFIX}/${LIBDIR}/libzarada_64.so.${VERSION}" "")
  file(RELATIVE_PATH lib_from_bin "/${BINDIR}" "/${LIBDIR}")
  check_dynamic_section("${PREFIX}/${BINDIR}/ZiridaCommandline" "$ORIGIN/${lib_from_bin}")

  run(mode stat -c %a "${PREFIX}/${DATADIR}/zarada_64/models.phrase")
  string(STRIP "${mode}" mode)
  if(NOT mode STREQUAL "600")
    fail("models.phrase has mode ${mode}, expected 600")
  endif()

elseif(STEP STREQUAL "pkg_config")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  run(modversion pkg-config --modversion zarada_64)
  string(STRIP "${modversion}" modversion)
  if(NOT modversion STREQUAL VERSION)
    fail("pkg-config gives version ${modversion}, expected ${VERSION}")
  endif()
  run(flags pkg-config --cflags --libs zarada_64)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(out "${CC}" ${sanitize} -o "${WORK}/enhance_photo" "${SOURCE}/enhance_photo.c" ${flags}
    "-Wl,-rpath,${PREFIX}/${LIBDIR}")
  run_program("${WORK}/enhance_photo" pkg_config 2)
  # ZIRIDA_DATA_DIR still chooses the data folder: an empty one leaves the
  # face without eye boxes.
  file(MAKE_DIRECTORY "${WORK}/empty_data")
  set(ENV{ZIRIDA_DATA_DIR} "${WORK}/empty_data")
  run_program("${WORK}/enhance_photo" data_dir_override 0)

elseif(STEP STREQUAL "find_package")
  run(out "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build" -G "${GENERATOR}"
    "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_C_FLAGS=${SANITIZE_FLAGS}" "-DCMAKE_PREFIX_PATH=${PREFIX}"
    -DCMAKE_BUILD_TYPE=Release)
  run(out "${CMAKE_COMMAND}" --build "${WORK}/build")
  run_program("${WORK}/build/enhance_photo" find_package 2)

elseif(STEP STREQUAL "commandline")
  # The loader reports the library it loads: it must be the installed one,
  # found through the program's own search path.
  set(ENV{LD_DEBUG} libs)
  execute_process(COMMAND "${PREFIX}/${BINDIR}/ZiridaCommandline" -v WORKING_DIRECTORY "${PREFIX}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  unset(ENV{LD_DEBUG})
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^ZIRIDA [0-9]+\\.[0-9]+\\.[0-9]+ [^\n]*\n$")
    fail("ZiridaCommandline -v returned ${rc}: \"${out}\" ${err}")
  endif()
  if(NOT err MATCHES "calling init: ([^\n]*/libzarada_64\\.so[^\n]*)\n")
    fail("the loader did not report loading libzarada_64:\n${err}")
  endif()
  get_filename_component(loaded "${CMAKE_MATCH_1}" REALPATH)
  get_filename_component(installed "${PREFIX}/${LIBDIR}/libzarada_64.so.${VERSION}" REALPATH)
  if(NOT loaded STREQUAL installed)
    fail("ZiridaCommandline loaded ${loaded}, not the installed ${installed}")
  endif()
  message(STATUS "${out}")

else()
  fail("unknown step")
endif()

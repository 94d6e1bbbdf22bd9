cmake_policy(SET CMP0057 NEW)
# Fails when the shared library exports anything but its interface
# functions: every other global symbol of any kind (functions, data, weak,
# unique and indirect symbols included) is an error. Local entries that the
# linker keeps in the dynamic table (lower-case kinds) are not visible to
# callers.
execute_process(COMMAND nm -D --defined-only "${LIB}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
set(allowed
  trackdonaldtick trickdonaldtrick tricktrackdonald gundelclarabelladaisy donalddilbertgustav
  plutomickeyminnie clarabelladaisygoofy minniegundelgoofy mickeydanielcarl roadrunnermickeygoofy
  daisydaniel tweetydagobert tweetyplutosylvester plutocarlodaniel tweetymickeygoofy
  goofymickeytweety dagobertdaisydaniel mickeyplutodagobert goofymickeydagobert donaldtracktick)
string(REPLACE "\n" ";" lines "${out}")
set(bad "")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z?]) (.+)$")
    set(kind "${CMAKE_MATCH_1}")
    set(sym "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "@.*$" "" sym "${sym}")
    if(kind MATCHES "^[a-z]$" AND NOT kind MATCHES "^[uivw]$")
      continue()
    endif()
    if(NOT (kind STREQUAL "T" AND sym IN_LIST allowed))
      list(APPEND bad "${kind} ${sym}")
    endif()
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "unexpected exported symbols: ${bad}")
endif()
message(STATUS "exports ok")

cmake_policy(SET CMP0057 NEW)
# Fails when the shared library exports a function that is not one of the
# library's interface functions or the libpng functions it carries.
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
  if(line MATCHES "^[0-9a-f]+ [TtDdBbRrVvWwi] (.+)$")
    set(sym "${CMAKE_MATCH_1}")
    if(line MATCHES " [Tt] " AND NOT sym IN_LIST allowed AND NOT sym MATCHES "^(_init|_fini|png_.*)$")
      list(APPEND bad "${sym}")
    endif()
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "unexpected exported functions: ${bad}")
endif()
message(STATUS "exports ok")

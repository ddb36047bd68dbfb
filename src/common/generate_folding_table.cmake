# Writes the ASCII folding lookup table (a C++ header) from the folding tsv.
#   cmake -DINPUT=<ascii-folding.tsv> -DOUTPUT=<header> -P generate_folding_table.cmake
# Each unit's folding (one to four ASCII characters) is packed into a uint32, first character in the
# lowest byte. Units are looked up in two levels: PAGE_INDEX by the high byte picks a page of 256 entries
# indexed by the low byte; PAGES[0] is all zeros and shared by every high byte without foldings.
cmake_minimum_required(VERSION 3.25)

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "generate_folding_table.cmake needs -DINPUT=<tsv> and -DOUTPUT=<header>")
endif()

file(READ "${INPUT}" content)
# Only the hex columns are used; drop what CMake lists would misread in the text column.
string(REPLACE "\\" "" content "${content}")
string(REPLACE "[" "" content "${content}")
string(REPLACE "]" "" content "${content}")
string(REPLACE ";" "" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(line_number 0)
set(entries 0)
set(pages "")
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(line_number EQUAL 1)
    if(NOT line MATCHES "^unit\tfolded_units\t")
      message(FATAL_ERROR "${INPUT}:1: expected the header 'unit\\tfolded_units\\tfolded_text'")
    endif()
    continue()
  endif()
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])\t([0-9A-Fa-f ]+)\t")
    message(FATAL_ERROR "${INPUT}:${line_number}: expected '<unit>\\t<folded units>\\t<text>'")
  endif()
  set(unit_hex "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" folded "${CMAKE_MATCH_2}")
  math(EXPR unit "0x${unit_hex}")
  if(unit LESS 128)
    message(FATAL_ERROR "${INPUT}:${line_number}: unit ${unit_hex} is ASCII")
  endif()
  if(DEFINED entry_${unit})
    message(FATAL_ERROR "${INPUT}:${line_number}: unit ${unit_hex} is listed twice")
  endif()
  list(LENGTH folded folded_count)
  if(folded_count LESS 1 OR folded_count GREATER 4)
    message(FATAL_ERROR "${INPUT}:${line_number}: unit ${unit_hex} folds to ${folded_count} units (1 to 4)")
  endif()
  set(packed 0)
  set(shift 0)
  foreach(folded_unit IN LISTS folded)
    if(NOT folded_unit MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
      message(FATAL_ERROR "${INPUT}:${line_number}: '${folded_unit}' is not a four-digit unit")
    endif()
    math(EXPR value "0x${folded_unit}")
    if(value LESS 1 OR value GREATER 127)
      message(FATAL_ERROR "${INPUT}:${line_number}: unit ${unit_hex} folds to ${folded_unit}, not ASCII")
    endif()
    math(EXPR packed "${packed} | (${value} << ${shift})")
    math(EXPR shift "${shift} + 8")
  endforeach()
  set(entry_${unit} ${packed})
  math(EXPR page "${unit} >> 8")
  list(APPEND pages ${page})
  math(EXPR entries "${entries} + 1")
endforeach()

if(entries EQUAL 0)
  message(FATAL_ERROR "${INPUT}: no foldings found")
endif()
list(REMOVE_DUPLICATES pages)
list(SORT pages COMPARE NATURAL)

# Appends the values to out_var as C++ initialiser rows of per_row values each.
function(append_rows out_var indent per_row)
  set(text "${${out_var}}")
  set(row "")
  foreach(value IN LISTS ARGN)
    list(APPEND row "${value},")
    list(LENGTH row row_length)
    if(row_length EQUAL per_row)
      list(JOIN row " " row_text)
      string(APPEND text "${indent}${row_text}\n")
      set(row "")
    endif()
  endforeach()
  if(row)
    list(JOIN row " " row_text)
    string(APPEND text "${indent}${row_text}\n")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

set(page_bodies "    {},\n")
set(page_number 0)
foreach(page IN LISTS pages)
  math(EXPR page_number "${page_number} + 1")
  set(page_index_${page} ${page_number})
  math(EXPR first "${page} << 8")
  math(EXPR last "${first} + 255")
  set(values "")
  foreach(unit RANGE ${first} ${last})
    if(DEFINED entry_${unit})
      math(EXPR value "${entry_${unit}}" OUTPUT_FORMAT HEXADECIMAL)
      list(APPEND values "${value}")
    else()
      list(APPEND values "0")
    endif()
  endforeach()
  math(EXPR first_hex "${first}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${first_hex}" 2 -1 first_hex)
  string(TOUPPER "${first_hex}" first_hex)
  string(LENGTH "${first_hex}" digits)
  while(digits LESS 4)
    string(PREPEND first_hex "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  set(body "")
  append_rows(body "        " 8 ${values})
  string(APPEND page_bodies "    // U+${first_hex}\n    {\n${body}    },\n")
endforeach()

set(indices "")
foreach(high RANGE 0 255)
  if(DEFINED page_index_${high})
    list(APPEND indices ${page_index_${high}})
  else()
    list(APPEND indices 0)
  endif()
endforeach()
set(index_body "")
append_rows(index_body "    " 32 ${indices})

math(EXPR page_count "${page_number} + 1")
if(page_count GREATER 256)
  message(FATAL_ERROR "${INPUT}: ${page_count} pages do not fit an 8-bit page index")
endif()
set(header "// Generated from ascii-folding.tsv by generate_folding_table.cmake. Do not edit.
#pragma once

#include <cstdint>

namespace AsciiFolding {

inline constexpr int ENTRY_COUNT = ${entries};

inline constexpr std::uint8_t PAGE_INDEX[256] = {
${index_body}};

inline constexpr std::uint32_t PAGES[${page_count}][256] = {
${page_bodies}};

}  // namespace AsciiFolding
")

file(WRITE "${OUTPUT}" "${header}")

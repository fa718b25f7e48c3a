# Writes a C++ source that holds files as byte arrays, for files that ship inside the executable.
# -DAUSGABE=<source to write> -DFUNKTION=<function name> -DBASIS=<folder the names are relative to>
# -DPRAEFIX=<text before each name> -DKOPF=<header that declares the function>
# -DDATEIEN=<files separated by |>
string(REPLACE "|" ";" dateien "${DATEIEN}")
set(arrays "")
set(eintraege "")
set(nummer 0)
foreach(datei IN LISTS dateien)
  file(RELATIVE_PATH name "${BASIS}" "${datei}")
  file(READ "${datei}" hex HEX)
  string(LENGTH "${hex}" laenge)
  if(laenge EQUAL 0)
    set(bytes "'\\0'")
    set(groesse 0)
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    math(EXPR groesse "${laenge} / 2")
  endif()
  string(APPEND arrays "constexpr char d${nummer}[] = {${bytes}};\n")
  string(APPEND eintraege "      {\"${PRAEFIX}${name}\", {d${nummer}, ${groesse}}},\n")
  math(EXPR nummer "${nummer} + 1")
endforeach()
file(WRITE "${AUSGABE}.neu" "// Written by app/einbetten.cmake at build time.
#include <span>

#include \"${KOPF}\"

namespace zarvik {
namespace {
${arrays}}  // namespace

std::span<const Eingebettet> ${FUNKTION}() {
  static constexpr Eingebettet dateien[] = {
${eintraege}  };
  return dateien;
}

}  // namespace zarvik
")
file(COPY_FILE "${AUSGABE}.neu" "${AUSGABE}" ONLY_IF_DIFFERENT)
file(REMOVE "${AUSGABE}.neu")

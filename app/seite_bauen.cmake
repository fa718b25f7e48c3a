# Lays out the page's ten served files in one folder: index.html as it is, app.css joined from its
# parts in the given order, app.js bundled by the pinned esbuild from the script's modules (entry
# ui/skript/app.js), and the fonts with their licence texts from the pinned npm packages.
# -DZIEL=<folder to fill> -DSEITE=<ui folder> -DPAKETE=<node_modules folder>
# -DSTILE=<css parts separated by |>

function(zusammenfuegen ausgabe teile)
  string(REPLACE "|" ";" teile "${teile}")
  set(inhalt "")
  foreach(teil IN LISTS teile)
    file(READ "${teil}" text)
    string(APPEND inhalt "${text}")
  endforeach()
  file(WRITE "${ausgabe}.neu" "${inhalt}")
  file(COPY_FILE "${ausgabe}.neu" "${ausgabe}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ausgabe}.neu")
endfunction()

# One script that sets the global object `zarvik` to what the modules give. A name that two
# modules give would silently drop out of `zarvik`, so that is an error, and so is every warning
# (an import that is undefined, a duplicate key or case).
function(buendeln ausgabe einstieg)
  set(esbuild "${PAKETE}/.bin/esbuild")
  if(NOT EXISTS "${esbuild}")
    message(FATAL_ERROR "${esbuild} is missing: scripts/einrichten.sh installs the npm packages")
  endif()
  execute_process(
    COMMAND "${esbuild}" "${einstieg}" --bundle --format=iife --global-name=zarvik --charset=utf8
            --log-level=warning --log-override:ambiguous-reexport=error "--outfile=${ausgabe}.neu"
    WORKING_DIRECTORY "${SEITE}"
    RESULT_VARIABLE ergebnis
    OUTPUT_VARIABLE meldungen
    ERROR_VARIABLE meldungen)
  if(NOT ergebnis EQUAL 0 OR NOT meldungen STREQUAL "")
    file(REMOVE "${ausgabe}.neu")
    message(FATAL_ERROR "esbuild could not bundle the page's script:\n${meldungen}")
  endif()
  file(COPY_FILE "${ausgabe}.neu" "${ausgabe}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ausgabe}.neu")
endfunction()

function(uebernehmen quelle ziel)
  if(NOT EXISTS "${quelle}")
    message(FATAL_ERROR "${quelle} is missing: scripts/einrichten.sh installs the npm packages")
  endif()
  file(COPY_FILE "${quelle}" "${ziel}" ONLY_IF_DIFFERENT)
endfunction()

file(MAKE_DIRECTORY "${ZIEL}/schrift")
uebernehmen("${SEITE}/index.html" "${ZIEL}/index.html")
zusammenfuegen("${ZIEL}/app.css" "${STILE}")
buendeln("${ZIEL}/app.js" "${SEITE}/skript/app.js")

set(inter "${PAKETE}/@fontsource-variable/inter")
set(jost "${PAKETE}/@fontsource/jost")
set(pixelify "${PAKETE}/@fontsource/pixelify-sans")
uebernehmen("${inter}/files/inter-latin-opsz-normal.woff2" "${ZIEL}/schrift/inter-latin-opsz-normal.woff2")
uebernehmen("${inter}/files/inter-latin-ext-opsz-normal.woff2"
            "${ZIEL}/schrift/inter-latin-ext-opsz-normal.woff2")
uebernehmen("${jost}/files/jost-latin-600-normal.woff2" "${ZIEL}/schrift/jost-latin-600-normal.woff2")
uebernehmen("${pixelify}/files/pixelify-sans-latin-600-normal.woff2"
            "${ZIEL}/schrift/pixelify-sans-latin-600-normal.woff2")
uebernehmen("${inter}/LICENSE" "${ZIEL}/schrift/OFL-inter.txt")
uebernehmen("${jost}/LICENSE" "${ZIEL}/schrift/OFL-jost.txt")
uebernehmen("${pixelify}/LICENSE" "${ZIEL}/schrift/OFL-pixelify-sans.txt")

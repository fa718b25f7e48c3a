# Lays out the page's ten served files in one folder: index.html as it is, app.css and app.js
# each joined from their parts in the given order (the page has no module loader), and the fonts
# with their licence texts from the pinned npm packages.
# -DZIEL=<folder to fill> -DSEITE=<ui folder> -DPAKETE=<node_modules folder>
# -DSTILE=<css parts separated by |> -DSKRIPTE=<js parts separated by |>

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

function(uebernehmen quelle ziel)
  if(NOT EXISTS "${quelle}")
    message(FATAL_ERROR "${quelle} is missing: scripts/einrichten.sh installs the npm packages")
  endif()
  file(COPY_FILE "${quelle}" "${ziel}" ONLY_IF_DIFFERENT)
endfunction()

file(MAKE_DIRECTORY "${ZIEL}/schrift")
uebernehmen("${SEITE}/index.html" "${ZIEL}/index.html")
zusammenfuegen("${ZIEL}/app.css" "${STILE}")
zusammenfuegen("${ZIEL}/app.js" "${SKRIPTE}")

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

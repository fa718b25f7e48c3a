// The page's start until the page frame arrives: it asks the core for the start options, reports
// its language and shows both answers, which proves the way to the core and back.
"use strict";

function zeigen(id, text) {
  document.getElementById(id).textContent = text;
}

// "de" when the web view's language begins with "de", else "en"; a start option overrides it.
function spracheDerAnsicht() {
  return (navigator.language || "de").toLowerCase().startsWith("de") ? "de" : "en";
}

async function starten() {
  let sprache = spracheDerAnsicht();
  try {
    const vorgaben = await huelle.invoke("vorgaben");
    if (vorgaben.theme) document.documentElement.dataset.theme = vorgaben.theme;
    if (vorgaben.lang === "de" || vorgaben.lang === "en") sprache = vorgaben.lang;
    zeigen("vorgaben", JSON.stringify(vorgaben));
  } catch (fehler) {
    zeigen("vorgaben", "Fehler: " + fehler);
  }
  try {
    const antwort = await huelle.invoke("sprache", { englisch: sprache === "en" });
    zeigen("sprache", sprache + " " + JSON.stringify(antwort));
  } catch (fehler) {
    zeigen("sprache", "Fehler: " + fehler);
  }
  document.body.dataset.bruecke = "bereit";
}

starten();

// The page's start: texts, state and handlers first, then the start options, the language for the
// core's texts, the first drawing and the search for the tools.

import { statusZeigen, umgebung } from "./einrichten.js";
import { ereignisseAnmelden, fensterAnmelden } from "./ereignisse.js";
import { fehlerText } from "./format.js";
import { handlerAnmelden } from "./handler.js";
import { fruehereUebernehmen, laden } from "./speicher.js";
import { SPRACHE, datenTexte, spracheSetzen, texte } from "./sprache.js";
import { modusMarkieren, zeichne } from "./zeichnen.js";
import { S, rufe } from "./zustand.js";

async function vorgabenHolen() {
  try {
    const { theme, lang } = await rufe("vorgaben");
    if (theme === "light" || theme === "dark") document.documentElement.dataset.theme = theme;
    if (lang === "de" || lang === "en") spracheSetzen(lang);
  } catch {
    // started without options: the web view's language stays
  }
}

async function werkzeugSuchen() {
  try {
    await umgebung(false);
  } catch (f) {
    S.umg = { werkzeug: null, fehler: fehlerText(f), ordner: "" };
    statusZeigen();
    zeichne();
  }
}

export async function starten() {
  datenTexte();
  fruehereUebernehmen();
  S.modus = laden().modus === "profi" ? "profi" : "einfach";
  handlerAnmelden();
  ereignisseAnmelden();
  fensterAnmelden();
  await vorgabenHolen();
  await rufe("sprache", { englisch: SPRACHE === "en" }).catch(() => {});
  texte();
  modusMarkieren();
  zeichne();
  await werkzeugSuchen();
  document.body.dataset.bruecke = "bereit"; // the start is through; tests wait for this mark
}

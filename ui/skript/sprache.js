// The page language, the text look-up and applying the texts to the page.

import { STUFEN, SZENARIEN } from "./daten.js";
import { TEXTE_DE } from "./texte_de.js";
import { TEXTE_EN } from "./texte_en.js";

// Every text of the page by language; German is the master table.
export const TEXTE = { de: TEXTE_DE, en: TEXTE_EN };

// "de" when the web view's language begins with "de", else "en"; the start option overrides it.
export let SPRACHE = (navigator.language || "de").toLowerCase().startsWith("de") ? "de" : "en";
export let HILFE = TEXTE.de.hilfe;

export function spracheSetzen(sprache) {
  SPRACHE = sprache;
}

function tabelle() {
  return Object.hasOwn(TEXTE, SPRACHE) ? TEXTE[SPRACHE] : TEXTE.de;
}

// The text of `schluessel` in the page language (German when that language lacks it, the key
// itself when German lacks it too), with every {name} replaced by werte[name] or by nothing.
// Values go in as they are: callers escape user data first, since many texts are markup.
export function tx(schluessel, werte) {
  const eigene = tabelle();
  let text = schluessel;
  if (Object.hasOwn(eigene, schluessel)) text = eigene[schluessel];
  else if (Object.hasOwn(TEXTE.de, schluessel)) text = TEXTE.de[schluessel];
  return String(text).replace(/\{(\w+)\}/g, (_, name) =>
    werte && Object.hasOwn(werte, name) ? String(werte[name] ?? "") : "",
  );
}

export function videos(n) {
  return tx(n === 1 ? "video.1" : "video.n", { n });
}

// Names of the scenario and level cards and the help table in the page language.
export function datenTexte() {
  for (const s of SZENARIEN) {
    s.name = tx("sz." + s.id);
    s.bsp = tx("sz." + s.id + ".bsp");
    s.tut = tx("sz." + s.id + ".tut");
  }
  for (const s of STUFEN) {
    s.name = tx("stufe." + s.id);
    s.tut = tx("stufe." + s.id + ".tut");
  }
  HILFE = tabelle().hilfe ?? TEXTE.de.hilfe;
}

// Every element below `wurzel` that names its fixed texts by data attributes.
export function texteEinsetzen(wurzel) {
  for (const el of wurzel.querySelectorAll("[data-t]")) el.textContent = tx(el.dataset.t);
  for (const el of wurzel.querySelectorAll("[data-t-html]")) el.innerHTML = tx(el.dataset.tHtml);
  for (const el of wurzel.querySelectorAll("[data-t-title]")) el.title = tx(el.dataset.tTitle);
  for (const el of wurzel.querySelectorAll("[data-t-aria]"))
    el.setAttribute("aria-label", tx(el.dataset.tAria));
}

// The parts of the page whose texts follow the language; elements kept outside the document join
// this list.
export const TEXT_WURZELN = [document];

// Applies the page language to the whole page.
export function texte() {
  document.documentElement.lang = SPRACHE;
  datenTexte();
  for (const wurzel of TEXT_WURZELN) texteEinsetzen(wurzel);
}

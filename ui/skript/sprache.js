// The page language, the text look-up and applying the texts to the page.

// "de" when the web view's language begins with "de", else "en"; the start option overrides it.
let SPRACHE = (navigator.language || "de").toLowerCase().startsWith("de") ? "de" : "en";
let HILFE = TEXTE.de.hilfe;

function tabelle() {
  return Object.hasOwn(TEXTE, SPRACHE) ? TEXTE[SPRACHE] : TEXTE.de;
}

// The text of `schluessel` in the page language (German when that language lacks it, the key
// itself when German lacks it too), with every {name} replaced by werte[name] or by nothing.
// Values go in as they are: callers escape user data first, since many texts are markup.
function tx(schluessel, werte) {
  const eigene = tabelle();
  let text = schluessel;
  if (Object.hasOwn(eigene, schluessel)) text = eigene[schluessel];
  else if (Object.hasOwn(TEXTE.de, schluessel)) text = TEXTE.de[schluessel];
  return String(text).replace(/\{(\w+)\}/g, (_, name) =>
    werte && Object.hasOwn(werte, name) ? String(werte[name] ?? "") : "",
  );
}

function videos(n) {
  return tx(n === 1 ? "video.1" : "video.n", { n });
}

// Names of the scenario and level cards and the help table in the page language.
function datenTexte() {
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
function texteEinsetzen(wurzel) {
  for (const el of wurzel.querySelectorAll("[data-t]")) el.textContent = tx(el.dataset.t);
  for (const el of wurzel.querySelectorAll("[data-t-html]")) el.innerHTML = tx(el.dataset.tHtml);
  for (const el of wurzel.querySelectorAll("[data-t-title]")) el.title = tx(el.dataset.tTitle);
  for (const el of wurzel.querySelectorAll("[data-t-aria]"))
    el.setAttribute("aria-label", tx(el.dataset.tAria));
}

// The parts of the page whose texts follow the language; elements kept outside the document join
// this list.
const TEXT_WURZELN = [document];

// Applies the page language to the whole page.
function texte() {
  document.documentElement.lang = SPRACHE;
  datenTexte();
  for (const wurzel of TEXT_WURZELN) texteEinsetzen(wurzel);
}

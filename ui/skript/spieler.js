// The comparison player: the source piece below, the new piece above, kept in step, shown by
// switching or with a split, under a magnifier, enlarged to the window or the screen. One player
// for the whole page; a redraw of the main area takes it out and puts it back in the same task,
// so that its videos play on.

import { esc, zeit } from "./format.js";
import { SPEICHER_ABSPIELER, ladenAus, speicher } from "./speicher.js";
import { TEXT_WURZELN, texteEinsetzen, tx } from "./sprache.js";
import { zeitleisteBewegung, zeitleisteDruck, zeitleisteLos, zeitleisteTaste } from "./vorschau.js";
import { aktiv } from "./zustand.js";

export const P = {
  job: null, // id of the job whose pieces are loaded
  quelle: null, // `neu` of the loaded result
  zeige: "neu", // the side shown in switch mode and heard: "neu" or "orig"
  modus: "schalten", // "schalten" or "schieber"
  lupe: 1,
  fokus: [50, 50], // magnifier centre in % of the stage
  schieber: 50, // split in % of the stage width
  laut: 0.8,
  stumm: false,
  gross: null, // null, "fenster" or "voll"
  el: null,
  buehne: null,
  orig: null,
  neu: null,
  linie: null,
  ladung: 0, // counts loads, so that a late "canplay" of an earlier one does nothing
  schritt: 0, // the step check's animation frame
  ziehen: false,
};

const TASTENLISTE = [
  ["taste.leer", "taste.spielen"],
  ["V", "taste.v"],
  ["S", "taste.s"],
  ["Z", "taste.z"],
  [", / .", "taste.bild"],
  ["← / →", "taste.sek"],
  ["J / L", "taste.sek5"],
  ["0 … 9", "taste.ziffern"],
  ["↑ / ↓", "taste.laut"],
  ["M", "taste.m"],
  ["T", "taste.t"],
  ["F", "taste.f"],
  ["Esc", "taste.esc"],
  ["?", "taste.liste"],
];

// A radio button of the player; `schluessel` names its text, else `text` is shown as it is.
function wahlKnopf(art, wert, { schluessel, text = "" }) {
  const t = schluessel ? ` data-t="${schluessel}"` : "";
  return `<button type="button" role="radio" data-sp="${art}" data-wert="${wert}"${t}>${text}</button>`;
}

// A small line drawing for a button, in the button's text colour.
function symbol(weg) {
  return `<svg viewBox="0 0 16 16" aria-hidden="true"><path d="${weg}"/></svg>`;
}

function spielerHtml() {
  const liste = TASTENLISTE.map(
    ([taste, text]) =>
      `<dt${taste.startsWith("taste.") ? ` data-t="${taste}">` : `>${esc(taste)}`}</dt><dd data-t="${text}"></dd>`,
  ).join("");
  return (
    `<div class="sp-buehne"><video data-seite="orig" playsinline preload="auto"></video>` +
    `<video data-seite="neu" playsinline preload="auto"></video><span class="sp-linie"></span>` +
    `<span class="sp-marke links"></span><span class="sp-marke rechts" data-t="sp.neu"></span>` +
    `<div class="sp-tasten" hidden><h3 data-t="sp.tasten"></h3><dl>${liste}</dl></div></div>` +
    `<div class="sp-leiste">` +
    `<button type="button" data-sp="spielen" data-t-aria="sp.spielen">▶</button>` +
    `<button type="button" data-sp="zurueck" data-t-aria="sp.zurueck" data-t-title="sp.zurueck">‹</button>` +
    `<button type="button" data-sp="vor" data-t-aria="sp.vor" data-t-title="sp.vor">›</button>` +
    `<span class="sp-zeit"><span class="ganz">0:00</span><span data-t="sp.komma"></span><span class="zehntel">0</span></span>` +
    `<button type="button" data-sp="stumm" data-t-title="sp.tonTitel"></button>` +
    `<input type="range" data-sp-laut min="0" max="1" step="0.05" data-t-aria="sp.laut">` +
    `<span class="wahl" role="radiogroup" data-gruppe="zeige">` +
    wahlKnopf("zeige", "orig", { schluessel: "sp.original" }) +
    wahlKnopf("zeige", "neu", { schluessel: "sp.neu" }) +
    `</span><span class="sp-v" data-t-title="sp.taste">V</span>` +
    `<span class="wahl" role="radiogroup" data-t-aria="sp.vergleich">` +
    wahlKnopf("modus", "schalten", { schluessel: "sp.schalten" }) +
    wahlKnopf("modus", "schieber", { schluessel: "sp.schieber" }) +
    `</span><span class="wahl" role="radiogroup" data-t-aria="sp.lupe">` +
    [1, 2, 4].map((l) => wahlKnopf("lupe", l, { text: l + "×" })).join("") +
    `</span><button type="button" data-sp="tasten" data-t-aria="sp.tasten" data-t-title="sp.tastenTitel">⌨</button>` +
    `<button type="button" data-sp="fenster" data-t-aria="sp.fenster" data-t-title="sp.fensterTitel">` +
    `${symbol("M2 3h12v10H2zM5 6h6v4H5z")}</button>` +
    `<button type="button" data-sp="voll" data-t-title="sp.vollbildTitel">` +
    `${symbol("M2 6V2h4M10 2h4v4M14 10v4h-4M6 14H2v-4")}</button></div>`
  );
}

// Builds the player once, outside the document, with its listeners and the stored volume.
function spielerBauen() {
  const el = document.createElement("div");
  el.className = "spieler";
  el.tabIndex = -1;
  el.innerHTML = spielerHtml();
  P.el = el;
  P.buehne = el.querySelector(".sp-buehne");
  P.orig = el.querySelector('video[data-seite="orig"]');
  P.neu = el.querySelector('video[data-seite="neu"]');
  P.linie = el.querySelector(".sp-linie");
  TEXT_WURZELN.push(el);
  lautLaden();
  el.addEventListener("click", spielerKlick);
  const laut = el.querySelector("[data-sp-laut]");
  laut.addEventListener("input", () => lautSetzen(Number(laut.value)));
  laut.addEventListener("change", () => el.focus());
  P.buehne.addEventListener("pointerdown", buehneDruck);
  P.buehne.addEventListener("pointermove", buehneBewegung);
  P.buehne.addEventListener("pointerup", () => (P.ziehen = false));
  P.buehne.addEventListener("dblclick", () => P.modus === "schalten" && seiteWechseln());
  P.neu.addEventListener("play", gestartet);
  P.neu.addEventListener("pause", angehalten);
  P.neu.addEventListener("seeked", gesprungen);
  P.neu.addEventListener("ended", vonVorn);
  P.neu.addEventListener("loadedmetadata", spielerAnzeigen);
  texteEinsetzen(el);
  spielerAnzeigen();
}

function lautLaden() {
  const { laut, stumm } = ladenAus(SPEICHER_ABSPIELER);
  // A stored volume outside 0..1 would make the video refuse it.
  if (typeof laut === "number" && Number.isFinite(laut)) P.laut = Math.min(1, Math.max(0, laut));
  if (stumm !== undefined) P.stumm = !!stumm;
}

function lautSpeichern() {
  try {
    speicher()?.setItem(SPEICHER_ABSPIELER, JSON.stringify({ laut: P.laut, stumm: P.stumm }));
  } catch {
    // the volume is not remembered
  }
}

// Puts the player where the job view keeps its place, loading the job's result when it is not
// the loaded one; without a place it lets go of a job's pieces once the job has no result.
export function spielerEinsetzen(job) {
  const platz = document.getElementById("spieler-platz");
  const r = job?.vs?.ergebnis;
  if (!platz || !r) {
    if (job && P.job === job.id && !r) spielerLeeren();
    return;
  }
  platz.replaceWith(P.el);
  buehneMessen(job);
  if (P.quelle !== r.neu) spielerLaden(job, r);
  spielerAnzeigen();
}

// The stage in the output's aspect ratio, at most 62 % of the viewport's height.
function buehneMessen(job) {
  const w = job.plan?.breite || job.info.breite;
  const h = job.plan?.hoehe || job.info.hoehe;
  if (!(w > 0 && h > 0)) return;
  const verhaeltnis = (w / h).toFixed(4);
  P.buehne.style.aspectRatio = verhaeltnis;
  P.buehne.style.width = `min(100%, calc(62vh * ${verhaeltnis}))`;
}

function spielerLaden(job, r) {
  const start = P.job === job.id ? P.neu.currentTime : 0;
  const ladung = ++P.ladung;
  P.neu.src = huelle.dateiAdresse(r.neuAnzeige || r.neu);
  P.orig.src = huelle.dateiAdresse(r.original);
  P.quelle = r.neu;
  P.job = job.id;
  P.neu.addEventListener(
    "canplay",
    () => {
      if (ladung !== P.ladung) return;
      if (start > 0 && start < P.neu.duration) P.neu.currentTime = start;
      P.neu.play().catch(() => {});
    },
    { once: true },
  );
}

// Unloads both videos.
export function spielerLeeren() {
  P.ladung++;
  for (const video of [P.neu, P.orig]) {
    video.pause();
    video.removeAttribute("src");
    video.load();
  }
  P.job = null;
  P.quelle = null;
  zeitZeigen();
}

// The upper video leads, the lower one follows: small differences are evened out by the lower
// one's rate, only large ones (and each loop's jump back) by a seek.
function gestartet() {
  P.orig.play().catch(() => {});
  P.el.querySelector('[data-sp="spielen"]').textContent = "❚❚";
  cancelAnimationFrame(P.schritt);
  P.schritt = requestAnimationFrame(imSchritt);
}

function imSchritt() {
  const { neu, orig } = P;
  if (neu.readyState >= 2 && orig.readyState >= 2 && !orig.seeking) {
    const dt = neu.currentTime - orig.currentTime;
    let rate = naechsteRate(orig.playbackRate, dt);
    if (Math.abs(dt) > 0.35) {
      orig.currentTime = neu.currentTime;
      rate = 1;
    }
    if (orig.playbackRate !== rate) orig.playbackRate = rate;
    zeitZeigen();
  }
  if (!neu.paused) P.schritt = requestAnimationFrame(imSchritt);
}

// The lower video's rate: 1 + 1.5 × dt (0.85..1.15) from when the two drift more than 0.02 s apart
// until the lower one has passed the upper one by as much, held in between: WebKitGTK's media
// player stalls a moment at every change of the rate, so a rate that followed dt on every frame
// would lose more than it catches up.
function naechsteRate(rate, dt) {
  if (rate === 1) return Math.abs(dt) > 0.02 ? Math.min(1.15, Math.max(0.85, 1 + 1.5 * dt)) : 1;
  return (rate - 1) * dt < 0 && Math.abs(dt) > 0.02 ? 1 : rate;
}

function angehalten() {
  P.orig.pause();
  P.orig.playbackRate = 1;
  if (P.orig.readyState > 0) P.orig.currentTime = P.neu.currentTime;
  P.el.querySelector('[data-sp="spielen"]').textContent = "▶";
  zeitZeigen();
}

function gesprungen() {
  if (P.orig.readyState > 0 && Math.abs(P.neu.currentTime - P.orig.currentTime) > 0.01)
    P.orig.currentTime = P.neu.currentTime;
  // The lower one may have reached its end before the upper one began again.
  if (!P.neu.paused && P.orig.paused) P.orig.play().catch(() => {});
  zeitZeigen();
}

// The loop by hand: WebKitGTK's media player jumps back to the start after a seek in a video with
// the loop attribute.
function vonVorn() {
  P.neu.currentTime = 0;
  P.neu.play().catch(() => {});
}

// The source time of the upper video's position: 1:23,4.
function zeitZeigen() {
  const ab = aktiv()?.vs?.ergebnis?.ab ?? 0;
  const t = ab + (P.neu?.currentTime || 0);
  const anzeige = P.el?.querySelector(".sp-zeit");
  if (!anzeige) return;
  anzeige.querySelector(".ganz").textContent = zeit(Math.floor(t));
  anzeige.querySelector(".zehntel").textContent = String(Math.floor((t % 1) * 10));
}

// The display state: which side shows and sounds, the split, the magnifier and the controls.
export function spielerAnzeigen() {
  const { neu, orig } = P;
  const schieber = P.modus === "schieber";
  neu.style.visibility = schieber || P.zeige === "neu" ? "visible" : "hidden";
  neu.style.clipPath = schieber ? `inset(0 0 0 ${P.schieber}%)` : "";
  P.linie.hidden = !schieber;
  P.linie.style.left = P.schieber + "%";
  const links = P.el.querySelector(".sp-marke.links");
  links.dataset.t = schieber || P.zeige === "orig" ? "sp.original" : "sp.neu";
  links.textContent = tx(links.dataset.t);
  links.classList.toggle("hell", !schieber && P.zeige === "neu");
  P.el.querySelector(".sp-marke.rechts").hidden = !schieber;
  orig.muted = P.stumm || P.zeige !== "orig";
  neu.muted = P.stumm || P.zeige === "orig";
  orig.volume = neu.volume = P.laut;
  textSetzen(
    P.el.querySelector('[data-gruppe="zeige"]'),
    "tAria",
    schieber ? "sp.tonVon" : "sp.zeigen",
  );
  stummZeigen();
  for (const video of [neu, orig]) {
    video.style.transform = P.lupe > 1 ? `scale(${P.lupe})` : "";
    video.style.transformOrigin = `${P.fokus[0]}% ${P.fokus[1]}%`;
  }
  P.buehne.classList.toggle("mit-lupe", P.lupe > 1);
  for (const knopf of P.el.querySelectorAll("[data-wert]"))
    knopf.setAttribute("aria-checked", String(String(P[knopf.dataset.sp]) === knopf.dataset.wert));
  P.el
    .querySelector('[data-sp="fenster"]')
    .setAttribute("aria-pressed", String(P.gross === "fenster"));
  const voll = P.el.querySelector('[data-sp="voll"]');
  voll.setAttribute("aria-pressed", String(P.gross === "voll"));
  textSetzen(voll, "tAria", P.gross === "voll" ? "sp.vollbildAus" : "sp.vollbild");
  P.el.classList.toggle("gross", P.gross !== null);
}

function stummZeigen() {
  const knopf = P.el.querySelector('[data-sp="stumm"]');
  knopf.textContent = P.stumm ? "🔇" : P.laut < 0.4 ? "🔈" : "🔊";
  knopf.setAttribute("aria-pressed", String(P.stumm));
  textSetzen(knopf, "tAria", P.stumm ? "sp.tonAn" : "sp.tonAus");
  P.el.querySelector("[data-sp-laut]").value = String(P.stumm ? 0 : P.laut);
}

// A label that follows the language: its key stays on the element for the next language change.
function textSetzen(el, art, schluessel) {
  el.dataset[art] = schluessel;
  if (art === "tAria") el.setAttribute("aria-label", tx(schluessel));
}

// Where the pointer is on the stage, in % of it.
function buehnenPunkt(ereignis) {
  const r = P.buehne.getBoundingClientRect();
  const prozent = (wert) => Math.min(100, Math.max(0, wert * 100));
  return [
    prozent((ereignis.clientX - r.left) / r.width),
    prozent((ereignis.clientY - r.top) / r.height),
  ];
}

function buehneDruck(ereignis) {
  const [x] = buehnenPunkt(ereignis);
  if (P.modus === "schieber") {
    P.buehne.setPointerCapture?.(ereignis.pointerId);
    P.ziehen = true;
    P.schieber = x;
    spielerAnzeigen();
  } else if (P.lupe === 1) spielenUmschalten();
}

function buehneBewegung(ereignis) {
  const [x, y] = buehnenPunkt(ereignis);
  if (P.ziehen) P.schieber = x;
  else if (P.lupe > 1) P.fokus = [x, y];
  else return;
  spielerAnzeigen();
}

function geladen() {
  return P.quelle !== null;
}

function spielenUmschalten() {
  if (!geladen()) return;
  if (P.neu.paused) P.neu.play().catch(() => {});
  else P.neu.pause();
}

function bildSchritt(richtung) {
  if (!geladen()) return;
  P.neu.pause();
  zeitSetzen(P.neu.currentTime + richtung / (aktiv()?.plan?.fps || 30));
}

// A jump within the piece; nothing while its duration is unknown.
function zeitSetzen(s) {
  const d = P.neu.duration;
  if (!Number.isFinite(d)) return;
  P.neu.currentTime = Math.min(d - 0.001, Math.max(0, s));
}

function seiteWechseln() {
  P.zeige = P.zeige === "neu" ? "orig" : "neu";
  spielerAnzeigen();
}

function lautSetzen(wert) {
  P.laut = wert;
  P.stumm = wert < 0.05;
  lautSpeichern();
  spielerAnzeigen();
}

function lautSchritt(richtung) {
  lautSetzen(Math.min(1, Math.max(0, Math.round((P.laut + richtung * 0.1) / 0.05) * 0.05)));
}

function stummUmschalten() {
  P.stumm = !P.stumm;
  if (!P.stumm && P.laut < 0.05) P.laut = 0.5;
  lautSpeichern();
  spielerAnzeigen();
}

function naechsteLupe() {
  P.lupe = { 1: 2, 2: 4, 4: 1 }[P.lupe];
  spielerAnzeigen();
}

function tastenUmschalten() {
  const liste = P.el.querySelector(".sp-tasten");
  liste.hidden = !liste.hidden;
}

// The enlarged modes; full screen goes through the shell's window.
function grossSetzen(modus) {
  if (modus === P.gross) return;
  const warVoll = P.gross === "voll";
  P.gross = modus;
  document.body.classList.toggle("spieler-gross", modus !== null);
  if (warVoll !== (modus === "voll")) huelle.fenster.vollbild(modus === "voll").catch(() => {});
  P.el.focus({ preventScroll: true });
  if (modus === null) P.el.closest(".vorschau")?.scrollIntoView({ block: "nearest" });
  spielerAnzeigen();
}

function grossUmschalten(modus) {
  grossSetzen(P.gross === modus ? null : modus);
}

const SPIELER_KNOEPFE = {
  spielen: spielenUmschalten,
  zurueck: () => bildSchritt(-1),
  vor: () => bildSchritt(1),
  stumm: stummUmschalten,
  tasten: tastenUmschalten,
  fenster: () => grossUmschalten("fenster"),
  voll: () => grossUmschalten("voll"),
  zeige: (wert) => ((P.zeige = wert), spielerAnzeigen()),
  modus: (wert) => ((P.modus = wert), spielerAnzeigen()),
  lupe: (wert) => ((P.lupe = Number(wert)), spielerAnzeigen()),
};

// A click in the player stays in the player.
function spielerKlick(ereignis) {
  ereignis.stopPropagation();
  const knopf = ereignis.target.closest?.("[data-sp]");
  if (knopf) SPIELER_KNOEPFE[knopf.dataset.sp]?.(knopf.dataset.wert);
}

// The player's keys: anywhere on the page, or only in the player (when enlarged, when the focus
// is inside it or on nothing).
const TASTEN_UEBERALL = {
  v: seiteWechseln,
  m: stummUmschalten,
  t: () => grossUmschalten("fenster"),
  f: () => grossUmschalten("voll"),
  s: () => SPIELER_KNOEPFE.modus(P.modus === "schalten" ? "schieber" : "schalten"),
  z: naechsteLupe,
  "?": tastenUmschalten,
};
const TASTEN_IM_SPIELER = {
  " ": spielenUmschalten,
  k: spielenUmschalten,
  ",": () => bildSchritt(-1),
  ".": () => bildSchritt(1),
  arrowleft: () => zeitSetzen(P.neu.currentTime - 1),
  arrowright: () => zeitSetzen(P.neu.currentTime + 1),
  j: () => zeitSetzen(P.neu.currentTime - 5),
  l: () => zeitSetzen(P.neu.currentTime + 5),
  home: () => zeitSetzen(0),
  arrowup: () => lautSchritt(1),
  arrowdown: () => lautSchritt(-1),
};

const SCHIEBER_TASTEN = [
  "ArrowLeft",
  "ArrowRight",
  "ArrowUp",
  "ArrowDown",
  "PageUp",
  "PageDown",
  "Home",
  "End",
];

// Escape: the key list first, then the enlarged mode.
export function spielerEscape() {
  const liste = P.el.querySelector(".sp-tasten");
  if (!liste.hidden) liste.hidden = true;
  else if (P.gross) grossSetzen(null);
}

// The preview's keys on the document; whether the key was taken. Only a key that matches has its
// default action prevented.
export function vorschauTaste(ereignis) {
  const ziel = ereignis.target;
  if (ziel.matches?.('input[type="range"]') && SCHIEBER_TASTEN.includes(ereignis.key)) return false;
  if (zeitleisteTaste(ereignis)) return true;
  const tat = spielerTat(ereignis);
  if (!tat) return false;
  ereignis.preventDefault();
  tat();
  return true;
}

function spielerTat(ereignis) {
  if (ereignis.ctrlKey || ereignis.altKey || ereignis.metaKey) return null;
  if (!P.el.isConnected || !geladen()) return null;
  const fokus = document.activeElement;
  if (fokus?.matches?.('select, textarea, input:not([type="range"])')) return null;
  const taste = ereignis.key.toLowerCase();
  if (Object.hasOwn(TASTEN_UEBERALL, taste)) return TASTEN_UEBERALL[taste];
  const imSpieler = P.gross !== null || !fokus || fokus === document.body || P.el.contains(fokus);
  if (!imSpieler) return null;
  if (Object.hasOwn(TASTEN_IM_SPIELER, taste)) return TASTEN_IM_SPIELER[taste];
  if (/^[0-9]$/.test(taste)) return () => zeitSetzen((P.neu.duration * Number(taste)) / 10);
  return null;
}

// Built once at load, with the timeline's pointer handling.
export function spielerAnmelden() {
  spielerBauen();
  document.addEventListener("pointerdown", zeitleisteDruck);
  document.addEventListener("pointermove", zeitleisteBewegung);
  document.addEventListener("pointerup", zeitleisteLos);
  document.addEventListener("pointercancel", zeitleisteLos);
}

export const SPIELER_EINGABEN = [];
export const SPIELER_AENDERUNGEN = [];

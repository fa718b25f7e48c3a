// The preview panel of a job: the stretch picked on a timeline of still frames, its render by the
// core and the result line. The player that compares the pieces is spieler.js.

import { info } from "./blase.js";
import { laeuftJob, qBereich } from "./einstellungen.js";
import { esc, fehlerText, groesse, meldung, zahl, zeit } from "./format.js";
import { ABGEBROCHEN, VORSCHAU_ENDUNG } from "./protokoll.js";
import { P, spielerLeeren } from "./spieler.js";
import { tx } from "./sprache.js";
import { zeichneHaupt, zeichneHauptWennAktiv } from "./zeichnen.js";
import { S, aktiv, rufe } from "./zustand.js";

// The lengths offered, in seconds.
const DAUERN = [5, 10, 20, 30];

// The job's range: from the trim's start (or 0) to its end (or the video's), at least a second.
function vsBereich(job) {
  const F = job.e.start || 0;
  const E = job.e.ende || job.info.dauer;
  const T = Math.max(F + 1, E);
  return { F, T, spanne: T - F };
}

// The job's preview state, made on first use with a window of up to ten seconds centred at 40 %
// of the range. The stretch is brought back into the range every time, since a changed trim
// moves the range under it.
export function vsStart(job) {
  const { F, spanne } = vsBereich(job);
  if (!job.vs) {
    const dauer = Math.min(10, spanne);
    job.vs = {
      ab: Math.max(F, F + 0.4 * spanne - dauer / 2),
      dauer,
      ergebnis: null,
      laeuft: false,
      anteil: 0,
      bilder: [],
      bilderFuer: null,
      fehler: null,
    };
  }
  vsBegrenzen(job);
  return job.vs;
}

function vsBegrenzen(job) {
  const { F, T, spanne } = vsBereich(job);
  const vs = job.vs;
  vs.dauer = Math.min(vs.dauer, spanne);
  vs.ab = Math.max(F, Math.min(T - vs.dauer, vs.ab));
}

// The quality value a preview is rendered with: the fixed one, the estimate's, or the default of
// the codec and device.
function vsQ(job) {
  const q = job.e.qualitaet;
  if (q.art === "fest") return q.wert;
  if (job.ergebnis) return job.ergebnis.q;
  return qBereich(job.e.codec, job.e.geraet)[2];
}

// What a result was rendered from; a result with another key is stale.
function vsSchluessel(job) {
  return JSON.stringify([job.e, vsQ(job), job.vs.ab.toFixed(2), job.vs.dauer]);
}

export function vsAktuell(job) {
  return !!job.vs.ergebnis && job.vs.ergebnis.schluessel === vsSchluessel(job);
}

export function zeichneVorschau(job) {
  const vs = vsStart(job);
  const ohneProbe =
    job.e.qualitaet.art === "ziel" && !job.ergebnis
      ? `<p class="vs-hinweis">${esc(tx("vs.ohneProbe", { q: vsQ(job) }))}</p>`
      : "";
  const fehler = vs.fehler ? `<p class="vs-fehler ist-rot">${esc(vs.fehler)}</p>` : "";
  const ergebnis = vs.ergebnis && !vs.laeuft ? `<div id="spieler-platz"></div>${vsInfo(job)}` : "";
  return (
    `<section class="vorschau"><h2>${esc(tx("vs.titel"))} ${info("vorschau")}</h2>` +
    `<p class="unter">${esc(tx("vs.unter"))}</p>${zeitleisteHtml(job)}` +
    `<div class="vs-zeile"><span class="vs-stelle">${stelleText(vs)}</span>${dauerWahl(job)}` +
    `<span class="vs-tat">${vsTat(job)}</span></div>${ohneProbe}${fehler}${ergebnis}</section>`
  );
}

function stelleText(vs) {
  return tx("vs.stelle", { a: zeit(vs.ab), b: zeit(vs.ab + vs.dauer) });
}

// The timeline: ten tiles and the window of the stretch over them.
function zeitleisteHtml(job) {
  const { F, T } = vsBereich(job);
  const vs = job.vs;
  const kacheln = Array.from(
    { length: 10 },
    (_, n) => `<span class="kachel">${kachelBild(vs.bilder[n])}</span>`,
  );
  return (
    `<div class="zeitleiste" data-zeitleiste tabindex="0" role="slider"` +
    ` aria-label="${esc(tx("vs.stelleAria"))}" aria-valuemin="${Math.floor(F)}"` +
    ` aria-valuemax="${Math.ceil(T)}" ${sliderWerte(vs)}><span class="kacheln">${kacheln.join("")}</span>` +
    `<span class="vs-fenster" style="${fensterStil(job)}"><span class="vs-mitte"></span></span></div>`
  );
}

function kachelBild(bild) {
  return bild ? `<img src="${esc(bild)}" alt="">` : "";
}

function sliderWerte(vs) {
  return `aria-valuenow="${Math.round(vs.ab)}" aria-valuetext="${esc(tx("vs.ab", { z: zeit(vs.ab) }))}"`;
}

function fensterStil(job) {
  const { F, spanne } = vsBereich(job);
  const links = ((job.vs.ab - F) / spanne) * 100;
  const breite = Math.max(0.8, (job.vs.dauer / spanne) * 100);
  return `left: ${links.toFixed(3)}%; width: ${breite.toFixed(3)}%`;
}

export function dauerWahl(job) {
  const { spanne } = vsBereich(job);
  const knoepfe = DAUERN.map(
    (d) =>
      `<button type="button" role="radio" aria-checked="${d === job.vs.dauer}" data-vsdauer="${d}"` +
      `${d > spanne ? " disabled" : ""}>${d} s</button>`,
  );
  return `<span class="wahl" role="radiogroup" aria-label="${esc(tx("vs.laenge"))}">${knoepfe.join("")}</span>`;
}

// While a render runs its share and a cancel; otherwise the button that starts one.
function vsTat(job) {
  const vs = job.vs;
  if (vs.laeuft)
    return (
      `${esc(tx("vs.rechne"))} <b data-vsanteil>${Math.round(vs.anteil * 100)} %</b> ` +
      `<button type="button" class="link" data-tun="vsstopp">${esc(tx("ton.abbrechen"))}</button>`
    );
  const haupt = vsAktuell(job) ? "" : " haupt";
  const gesperrt = laeuftJob(job) ? ` disabled title="${esc(tx("vs.erst"))}"` : "";
  const text = tx(vs.ergebnis ? "vs.neu" : "vs.rechnen");
  return `<button type="button" class="knopf${haupt}" data-tun="vorschau"${gesperrt}>${esc(text)}</button>`;
}

// Size, bitrate, whole-file estimate and VMAF of the result, dimmed when it is stale.
function vsInfo(job) {
  const r = job.vs.ergebnis;
  const alt = !vsAktuell(job);
  const teile = [
    tx("vs.groesse", { g: esc(groesse(r.bytes)), s: zahl(r.dauer, 0), m: zahl(r.kbps / 1000, 1) }),
    r.vmaf == null ? "" : tx("vs.vmaf", { v: zahl(r.vmaf, 1) }),
    tx("vs.ganz", { g: esc(groesse(r.bytesGanz)) }),
  ].filter(Boolean);
  return (
    `<div class="vs-info${alt ? " ist-alt" : ""}">` +
    (alt ? `<p class="vs-alt">${esc(tx("vs.alt"))}</p>` : "") +
    `<p class="vs-werte">${teile.map((t) => `<span>${t}</span>`).join("")}</p>` +
    `<span class="knoepfe"><button type="button" class="knopf klein" data-tun="vlc-neu">${esc(tx("vs.vlcNeu"))}</button>` +
    `<button type="button" class="knopf klein" data-tun="vlc-orig">${esc(tx("vs.vlcOrig"))}</button></span></div>`
  );
}

// The ten timeline frames, once per range, all at once. A frame that arrives for a range the
// job no longer has is dropped, so it never takes a tile of the current range.
export function vsBilder(job) {
  const vs = job.vs;
  if (!vs) return;
  const { F, T, spanne } = vsBereich(job);
  const fuer = F + "-" + T;
  if (vs.bilderFuer === fuer) return;
  vs.bilderFuer = fuer;
  vs.bilder = [];
  for (let n = 0; n < 10; n++) vsBildHolen(job, fuer, n, F + (spanne * (n + 0.5)) / 10);
}

async function vsBildHolen(job, fuer, n, sek) {
  let bild;
  try {
    bild = await rufe("standbild", { pfad: job.pfad, sek, breite: 192 });
  } catch {
    return; // the tile stays empty
  }
  if (job.vs?.bilderFuer !== fuer) return; // the job's preview state may be gone by now
  job.vs.bilder[n] = bild;
  const kachel =
    job.id === S.aktiv ? document.querySelectorAll("[data-zeitleiste] .kachel")[n] : null;
  if (kachel) kachel.innerHTML = kachelBild(bild);
}

// Renders the stretch. The player lets go of the job's pieces first, so that the core may delete
// the old one.
async function vsRechnen(job) {
  const vs = vsStart(job);
  if (vs.laeuft || laeuftJob(job)) return;
  vs.laeuft = true;
  vs.anteil = 0;
  vs.fehler = null;
  const schluessel = vsSchluessel(job);
  const a0 = vs.ab;
  const d0 = vs.dauer;
  if (P.job === job.id) spielerLeeren();
  zeichneHauptWennAktiv(job);
  try {
    const r = await rufe("vorschau", {
      id: job.id + VORSCHAU_ENDUNG,
      info: job.info,
      e: job.e,
      q: vsQ(job),
      ab: a0,
      dauer: d0,
    });
    vs.ergebnis = { ...r, schluessel: verschobenerSchluessel(vs, schluessel, r, a0, d0) };
  } catch (f) {
    const text = fehlerText(f);
    if (text !== ABGEBROCHEN) vs.fehler = tx("vs.fehler", { e: text });
  }
  vs.laeuft = false;
  if (S.jobs.includes(job)) zeichneHauptWennAktiv(job);
}

// When the core moved or shortened the stretch at the video's end, the result counts as current
// for the stretch it rendered, and the window follows unless the user moved it meanwhile.
function verschobenerSchluessel(vs, schluessel, r, a0, d0) {
  if (Math.abs(r.ab - a0) <= 0.01 && Math.abs(r.dauer - d0) <= 0.01) return schluessel;
  const teile = JSON.parse(schluessel);
  teile[2] = r.ab.toFixed(2);
  if (Math.abs(vs.ab - a0) <= 0.01) vs.ab = r.ab;
  return JSON.stringify(teile);
}

// Moving the stretch: never renders, only makes a shown result stale.
export function vsDauerSetzen(job, dauer) {
  if (!job.vs || !DAUERN.includes(dauer) || dauer > vsBereich(job).spanne) return;
  job.vs.dauer = dauer;
  vsBegrenzen(job);
  zeichneHaupt();
}

function vsVerschieben(job, um) {
  job.vs.ab += um;
  vsBegrenzen(job);
  zeichneHaupt();
}

let vsZiehen = null; // the timeline while its window is dragged

export function zeitleisteDruck(ereignis) {
  const leiste = ereignis.target.closest?.("[data-zeitleiste]");
  const job = aktiv();
  if (!leiste || !job?.vs || ereignis.button !== 0) return;
  leiste.setPointerCapture?.(ereignis.pointerId);
  vsZiehen = leiste;
  zeitleisteFolgen(job, ereignis.clientX);
}

export function zeitleisteBewegung(ereignis) {
  const job = aktiv();
  if (vsZiehen && job?.vs) zeitleisteFolgen(job, ereignis.clientX);
}

export function zeitleisteLos() {
  if (!vsZiehen) return;
  vsZiehen = null;
  zeichneHaupt();
}

// The window's centre follows the pointer; only the window, the position text and the slider's
// values change while dragging.
function zeitleisteFolgen(job, x) {
  const { F, T, spanne } = vsBereich(job);
  const vs = job.vs;
  const r = vsZiehen.getBoundingClientRect();
  const mitte = F + ((x - r.left) / r.width) * spanne;
  vs.ab = Math.max(F, Math.min(T - vs.dauer, mitte - vs.dauer / 2));
  vsZiehen.querySelector(".vs-fenster").setAttribute("style", fensterStil(job));
  vsZiehen.setAttribute("aria-valuenow", String(Math.round(vs.ab)));
  vsZiehen.setAttribute("aria-valuetext", tx("vs.ab", { z: zeit(vs.ab) }));
  const stelle = document.querySelector(".vs-stelle");
  if (stelle) stelle.innerHTML = stelleText(vs);
}

// ← and → on the focused timeline: a second, with Shift ten. Whether the key was taken.
export function zeitleisteTaste(ereignis) {
  const job = aktiv();
  if (!job?.vs || !ereignis.target.closest?.("[data-zeitleiste]")) return false;
  if (ereignis.key !== "ArrowLeft" && ereignis.key !== "ArrowRight") return false;
  ereignis.preventDefault();
  const schritt = ereignis.shiftKey ? 10 : 1;
  vsVerschieben(job, ereignis.key === "ArrowLeft" ? -schritt : schritt);
  return true;
}

// One piece in VLC; without VLC the default player opens it.
async function inVlc(job, welches) {
  const r = job.vs?.ergebnis;
  if (!r) return;
  P.neu.pause();
  try {
    const wie = await rufe("abspielen", {
      pfad: welches === "neu" ? r.neu : r.original,
      vlc: true,
    });
    if (wie !== "vlc") meldung(tx("ab.vlc"));
  } catch (f) {
    meldung(fehlerText(f), true);
  }
}

// The preview's actions, merged into the handler table.
export const SPIELER_TATEN = {
  vorschau: { mitJob: true, tun: (job) => vsRechnen(job) },
  vsstopp: {
    mitJob: true,
    tun: (job) => rufe("abbrechen", { id: job.id + VORSCHAU_ENDUNG }).catch(() => {}),
  },
  "vlc-neu": { mitJob: true, tun: (job) => inVlc(job, "neu") },
  "vlc-orig": { mitJob: true, tun: (job) => inVlc(job, "orig") },
};

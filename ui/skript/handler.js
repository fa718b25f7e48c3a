// One listener per kind of user event on the document; elements name their action by data
// attributes.

import {
  abbrechen,
  alleKodieren,
  alleProben,
  kodieren,
  nochmal,
  probe,
  zeigen,
} from "./abarbeitung.js";
import { ANSICHT_TATEN, setzen, stufeWaehlen, zuruecksetzenAuf } from "./ansicht.js";
import { blaseSchliessen, blaseUmschalten } from "./blase.js";
import { CLIP_AENDERUNGEN, CLIP_TATEN } from "./clips.js";
import { EINRICHTEN_TATEN, werkzeugZeigen } from "./einrichten.js";
import { laeuftJob } from "./einstellungen.js";
import { HINWEIS_TATEN } from "./hinweise.js";
import { PROFI_AENDERUNGEN, PROFI_EINGABEN, PROFI_TATEN } from "./profi.js";
import { auswaehlen, entfernen, waehlen } from "./schlange.js";
import { speichern } from "./speicher.js";
import {
  SPIELER_AENDERUNGEN,
  SPIELER_EINGABEN,
  spielerAnmelden,
  spielerEscape,
  vorschauTaste,
} from "./spieler.js";
import { TON_AENDERUNGEN, TON_EINGABEN, TON_TATEN, kurvenNachGroesse } from "./tonfeld.js";
import { fuerAlle, fuerAlleZurueck } from "./vorlage.js";
import { SPIELER_TATEN, vsDauerSetzen } from "./vorschau.js";
import { modusMarkieren, zeichneHaupt } from "./zeichnen.js";
import { S, aktiv } from "./zustand.js";

// The attributes that make an element clickable, and what a click on them does, in order of
// precedence (a help button first, before anything else). `mitJob`: only while a job is selected.
const KLICK_ATTRIBUTE = [
  "hilfe",
  "setze",
  "stufe",
  "tun",
  "job",
  "weg",
  "zurueck",
  "modus",
  "vsdauer",
];
const KLICKS = [
  { attr: "modus", tun: (el) => modusSetzen(el.dataset.modus) },
  { attr: "weg", tun: (el) => entfernen(el.dataset.weg) },
  { attr: "job", tun: (el) => auswaehlen(el.dataset.job) },
  { attr: "stufe", mitJob: true, tun: (el, job) => stufeWaehlen(job, el.dataset.stufe) },
  {
    attr: "setze",
    mitJob: true,
    tun: (el, job) => setzen(job, el.dataset.setze, JSON.parse(el.dataset.wert)),
  },
  {
    attr: "vsdauer",
    mitJob: true,
    tun: (el, job) => vsDauerSetzen(job, Number(el.dataset.vsdauer)),
  },
  { attr: "zurueck", mitJob: true, tun: (el, job) => zuruecksetzenAuf(job, el.dataset.zurueck) },
  { attr: "tun", tun: (el, job) => tun(el.dataset.tun, job) },
];

// The actions named by `data-tun`. `mitJob`: does nothing while no job is selected.
// Searches and encodes start only while none runs.
export const TATEN = {
  hinzu: { tun: () => waehlen() },
  alle: { tun: () => S.laeuft || alleKodieren() },
  alleProben: { tun: () => S.laeuft || alleProben() },
  probe: { mitJob: true, tun: (job) => S.laeuft || probe(job) },
  kodieren: { mitJob: true, tun: (job) => S.laeuft || kodieren(job) },
  abbrechen: { mitJob: true, tun: (job) => laeuftJob(job) && abbrechen(job) },
  zeigen: { mitJob: true, tun: (job) => zeigen(job) },
  nochmal: { mitJob: true, tun: (job) => nochmal(job) },
  fueralle: { mitJob: true, tun: (job) => fuerAlle(job) },
  "fueralle-zurueck": { mitJob: true, tun: () => fuerAlleZurueck() },
  ...HINWEIS_TATEN,
  ...ANSICHT_TATEN,
  ...TON_TATEN,
  ...SPIELER_TATEN,
  ...CLIP_TATEN,
  ...PROFI_TATEN,
  ...EINRICHTEN_TATEN,
};

// The input and change handlers by attribute; each acts on the selected job.
const EINGABEN = [...TON_EINGABEN, ...SPIELER_EINGABEN, ...PROFI_EINGABEN];
const AENDERUNGEN = [
  ...TON_AENDERUNGEN,
  ...SPIELER_AENDERUNGEN,
  ...CLIP_AENDERUNGEN,
  ...PROFI_AENDERUNGEN,
];

function tun(name, job) {
  const tat = TATEN[name];
  if (!tat || (tat.mitJob && !job)) return;
  tat.tun(job);
}

function klick(ereignis) {
  const auswahl = KLICK_ATTRIBUTE.map((a) => `[data-${a}]`).join(",");
  const el = ereignis.target.closest?.(auswahl);
  if (!el) {
    blaseSchliessen();
    return;
  }
  if (el.dataset.hilfe !== undefined) {
    blaseUmschalten(el);
    return;
  }
  blaseSchliessen();
  const job = aktiv();
  const eintrag = KLICKS.find((k) => el.dataset[k.attr] !== undefined && (!k.mitJob || job));
  eintrag?.tun(el, job);
}

function modusSetzen(modus) {
  S.modus = modus === "profi" ? "profi" : "einfach";
  speichern({ modus: S.modus });
  modusMarkieren();
  zeichneHaupt();
}

function taste(ereignis) {
  if (ereignis.key === "Escape") {
    blaseSchliessen();
    spielerEscape();
    return;
  }
  if (vorschauTaste(ereignis)) return;
  const eintrag = ereignis.target.closest?.(".job[data-job]");
  if (eintrag && (ereignis.key === "Enter" || ereignis.key === " ")) {
    ereignis.preventDefault();
    eintrag.click();
  }
}

// Runs the first handler of `tabelle` whose attribute the element carries.
function weiterreichen(tabelle, ereignis) {
  const el = ereignis.target;
  const eintrag = tabelle.find((t) => el.dataset?.[t.attr] !== undefined);
  const job = aktiv();
  if (eintrag && job) eintrag.tun(el, job);
}

export function handlerAnmelden() {
  document.addEventListener("click", klick);
  document.addEventListener("keydown", taste);
  spielerAnmelden();
  document.addEventListener("input", (e) => weiterreichen(EINGABEN, e));
  document.addEventListener("change", (e) => weiterreichen(AENDERUNGEN, e));
  document.getElementById("haupt").addEventListener("scroll", blaseSchliessen);
  document.getElementById("status").addEventListener("click", werkzeugZeigen);
  window.addEventListener("resize", kurvenNachGroesse);
}

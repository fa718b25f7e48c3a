// The settings of the job view: what the video shows, how good it must look and the format, with
// the choice control they share, and what their buttons change.

import { info } from "./blase.js";
import { Q_VON_STUFE, STUFEN, SZENARIEN } from "./daten.js";
import { kartenName } from "./einrichten.js";
import { aendern, cpuFuer, gpuFuer, laeuftJob, qBereich, standard } from "./einstellungen.js";
import { esc, meldung, zahl } from "./format.js";
import { speichern } from "./speicher.js";
import { tx } from "./sprache.js";
import { pegelNeu, tonBericht } from "./ton.js";
import { kann } from "./zustand.js";

// A radio group of buttons, one per [value, label markup]; a button is chosen when its value's JSON
// equals that of `wert`, and disabled where `ausAn` says the value is not available.
export function wahl(name, wert, optionen, ausAn) {
  const gewaehlt = JSON.stringify(wert);
  const knoepfe = optionen.map(([w, label]) => {
    const json = JSON.stringify(w);
    const aus = ausAn && !ausAn(w) ? ` disabled title="${esc(tx("wahl.gehtNicht"))}"` : "";
    return (
      `<button type="button" role="radio" aria-checked="${json === gewaehlt}" data-setze="${esc(name)}"` +
      ` data-wert="${esc(json)}"${aus}>${label}</button>`
    );
  });
  return `<div class="wahl" role="radiogroup">${knoepfe.join("")}</div>`;
}

// A section's head: the heading, its "?" button and a line beside them.
export function abschnittsKopf(titel, hilfe, daneben) {
  return (
    `<div class="abschnitt-kopf"><h2>${esc(titel)}</h2>${info(hilfe)}` +
    (daneben ? `<span class="daneben">${daneben}</span>` : "") +
    `</div>`
  );
}

export function szenarioAbschnitt(job) {
  const gewaehlt = SZENARIEN.find((s) => s.id === job.e.szenario);
  const karten = SZENARIEN.map((s) => {
    const an = s === gewaehlt;
    const schrift = s.id === "retro" ? `<span class="pixel">8-BIT</span>` : "";
    return (
      `<button type="button" class="karte${an ? " ist-an" : ""}" role="radio" aria-checked="${an}"` +
      ` data-setze="szenario" data-wert="${esc(JSON.stringify(s.id))}">` +
      `<span class="muster ${s.muster}">${schrift}</span><b>${esc(s.name)}</b>` +
      `<small>${esc(s.bsp)}</small>${an ? `<span class="haken">✓</span>` : ""}</button>`
    );
  });
  return (
    `<section class="abschnitt">${abschnittsKopf(tx("sz.titel"), "szenario", esc(gewaehlt?.tut))}` +
    `<div class="szenarien" role="radiogroup">${karten.join("")}</div></section>`
  );
}

// The level whose target is exactly `vmaf`.
export function stufeVon(vmaf) {
  return STUFEN.find((s) => s.vmaf === vmaf);
}

export function qualitaetAbschnitt(job) {
  const q = job.e.qualitaet;
  let daneben = "";
  if (q.art === "fest") daneben = esc(tx("st.fest", { w: q.wert }));
  else if (!stufeVon(q.vmaf)) daneben = esc(tx("st.eigen", { v: zahl(q.vmaf) }));
  const stufen = STUFEN.map((s) => {
    const an = q.art === "ziel" && q.vmaf === s.vmaf;
    const empfohlen = s.empfohlen
      ? ` <span class="empfohlen">${esc(tx("st.empfohlen"))}</span>`
      : "";
    return (
      `<button type="button" class="stufe${an ? " ist-an" : ""}" role="radio" aria-checked="${an}"` +
      ` data-stufe="${esc(s.id)}"><span><b>${esc(s.name)}</b>${empfohlen}</span>` +
      `<span>${esc(s.tut)}</span><small>${esc(tx("st.ziel", { v: zahl(s.vmaf) }))}</small></button>`
    );
  });
  return (
    `<section class="abschnitt">${abschnittsKopf(tx("st.titel"), "stufe", daneben)}` +
    `<div class="stufen" role="radiogroup">${stufen.join("")}</div></section>`
  );
}

// One field of the format section: label, "?" button, the choice and its explanation.
function formatFeld(label, hilfe, auswahl, text) {
  return (
    `<div class="formatfeld"><div class="feldkopf">${esc(label)} ${info(hilfe)}</div>${auswahl}` +
    `<p class="klein">${esc(text)}</p></div>`
  );
}

export function formatAbschnitt(job) {
  const e = job.e;
  const karte = kartenName(kann().grafikkarte);
  const gpu = esc(tx("fmt.gpu")) + (karte ? ` <small>${esc(karte)}</small>` : "");
  const codec = wahl(
    "codec",
    e.codec,
    [
      ["av1", tx("fmt.av1")],
      ["hevc", "HEVC (H.265)"],
      ["h264", "H.264"],
    ],
    (c) => gpuFuer(c) || cpuFuer(c),
  );
  const geraet = wahl(
    "geraet",
    e.geraet,
    [
      ["gpu", gpu],
      ["cpu", esc(tx("fmt.cpu"))],
    ],
    (g) => (g === "gpu" ? gpuFuer(e.codec) : cpuFuer(e.codec)),
  );
  const bild = wahl("bildKopieren", e.bildKopieren, [
    [false, esc(tx("fmt.neu"))],
    [true, esc(tx("fmt.kopie"))],
  ]);
  const codecText = { av1: "fmt.av1.text", hevc: "fmt.hevc.text" }[e.codec] ?? "fmt.h264.text";
  return (
    `<section class="abschnitt"><div class="abschnitt-kopf"><h2>${esc(tx("fmt.titel"))}</h2></div>` +
    `<div class="formate">` +
    formatFeld(tx("fmt.codec"), "codec", codec, tx(codecText)) +
    formatFeld(
      tx("fmt.geraet"),
      "geraet",
      geraet,
      tx(e.geraet === "gpu" ? "fmt.gpu.text" : "fmt.cpu.text"),
    ) +
    formatFeld(
      tx("fmt.bild"),
      "kopieren",
      bild,
      tx(e.bildKopieren ? "fmt.kopie.text" : "fmt.neu.text"),
    ) +
    `</div></section>`
  );
}

// A choice button: `n` is the setting, `w` its value. The container is a file change, every
// other choice one of the picture.
export function setzen(job, n, w) {
  const alterQ = job.ergebnis?.q;
  aendern(
    job,
    (e) => {
      if (n === "qart") e.qualitaet = qualitaetsArt(job, w, alterQ);
      else e[n] = w;
      if (n === "codec") geraetPassend(e);
      if ((n === "codec" || n === "geraet") && e.qualitaet.art === "fest")
        e.qualitaet.wert = qBereich(e.codec, e.geraet)[2];
    },
    n === "behaelter" ? "datei" : "bild",
  );
}

// The quality mode: a fixed value starts at the estimate's value, else at the default; a target
// at the level's.
function qualitaetsArt(job, art, alterQ) {
  if (art === "fest")
    return { art: "fest", wert: alterQ ? alterQ : qBereich(job.e.codec, job.e.geraet)[2] };
  return { art: "ziel", vmaf: Q_VON_STUFE[job.stufe] ?? 95 };
}

// After a codec change the device follows to where the codec has an encoder.
function geraetPassend(e) {
  if (e.geraet === "gpu" && !gpuFuer(e.codec) && cpuFuer(e.codec)) e.geraet = "cpu";
  else if (e.geraet === "cpu" && !cpuFuer(e.codec) && gpuFuer(e.codec)) e.geraet = "gpu";
}

export function stufeWaehlen(job, id) {
  const vmaf = Q_VON_STUFE[id];
  if (vmaf === undefined) return;
  if (aendern(job, (e) => (e.qualitaet = { art: "ziel", vmaf }), "bild")) job.stufe = id;
}

// An expert setting back to the scenario's value.
export function zuruecksetzenAuf(job, schluessel) {
  aendern(job, (e) => (e[schluessel] = null), "bild");
}

// The job's settings and level as the defaults of new videos; also while the job runs.
function merken(job) {
  speichern({ vorgaben: { e: structuredClone(job.e), stufe: job.stufe } });
  meldung(tx("ab.gemerkt"));
}

// Forgets the remembered defaults and gives the job the built-in ones; its tracks keep one gain
// entry each, with the role guessed from the title, as after the analysis.
function zuruecksetzen(job) {
  if (laeuftJob(job)) {
    meldung(tx("laeuft.erst"), true);
    return;
  }
  speichern({ vorgaben: null });
  const neu = standard().e;
  neu.ton.pegel = pegelNeu(job.info);
  aendern(
    job,
    (e) => {
      for (const schluessel of Object.keys(e)) delete e[schluessel];
      Object.assign(e, neu);
    },
    "bild",
  );
  job.stufe = "ausgewogen";
  if (job.mess) tonBericht(job);
  meldung(tx("ab.anfang"));
}

export const ANSICHT_TATEN = {
  merken: { mitJob: true, tun: merken },
  zuruecksetzen: { mitJob: true, tun: zuruecksetzen },
};

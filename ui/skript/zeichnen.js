// Drawing: each function rebuilds one region of the page from markup text. Every value that
// comes from a file, the user or the core goes through `esc` on its way into markup.

import { brauchtProbe } from "./abarbeitung.js";
import { formatAbschnitt, qualitaetAbschnitt, szenarioAbschnitt } from "./ansicht.js";
import { info } from "./blase.js";
import { zeichneClips } from "./clips.js";
import { einrichten } from "./einrichten.js";
import { laeuftJob } from "./einstellungen.js";
import { fokusHalten } from "./fokus.js";
import { esc, groesse, zahl, zeit } from "./format.js";
import { hinweise } from "./hinweise.js";
import { zeichneLeiste } from "./leiste.js";
import { zeichneProfi } from "./profi.js";
import { spielerEinsetzen } from "./spieler.js";
import { tx } from "./sprache.js";
import { kurvenZeichnen, zeichneTon } from "./tonfeld.js";
import { vsBilder, zeichneVorschau } from "./vorschau.js";
import { S, aktiv } from "./zustand.js";

export function zeichne() {
  zeichneListe();
  zeichneHaupt();
  zeichneLeiste();
}

// The whole page when the job is the selected one, else only the queue list.
export function zeichneHauptWennAktiv(job) {
  if (job.id === S.aktiv) zeichne();
  else zeichneListe();
}

// The queue line of a job, as plain text.
function jobZustand(job) {
  switch (job.status) {
    case "analyse":
      return tx("zu.analyse");
    case "bereit":
      if (job.info && (job.e.bildKopieren || job.ergebnis)) return schaetzung(job);
      return job.info ? tx("zu.bereitGroesse", { g: groesse(job.info.groesse) }) : tx("zu.bereit");
    case "sucht":
      return job.stand?.schritt || tx("zu.probe");
    case "kodiert":
      return tx("zu.kodiert", { p: Math.floor((job.fort?.anteil ?? 0) * 100) });
    case "fertig":
      return "✓ " + groesse(job.fertig.bytes) + ersparnisKlammer(job);
    case "abgebrochen":
      return tx("zu.abgebrochen");
    case "wartet":
      return tx(job.probeWartet ? "zu.wartetProbe" : "zu.wartet");
    case "fehler":
      return tx("zu.fehler");
    default:
      return "";
  }
}

// " (−12 %)" for an output smaller than its source, " (+5 %)" for a larger one; nothing when the
// source's size is unknown.
function ersparnisKlammer(job) {
  const s = ersparnis(job.fertig.bytes, job.info?.groesse);
  return s === null ? "" : " (" + mitVorzeichen(s) + " %)";
}

// The saving in whole per cent, or null without a source size to compare with.
export function ersparnis(nachher, vorher) {
  if (!(vorher > 0) || typeof nachher !== "number") return null;
  return Math.round(100 - (nachher / vorher) * 100);
}

// A saving written with its sign: "−12" smaller (U+2212), "+5" larger.
export function mitVorzeichen(s) {
  return s >= 0 ? "−" + s : "+" + -s;
}

// The estimate line of a ready job.
export function schaetzung(job) {
  const g = groesse(job.ergebnis?.bytes);
  if (job.e.bildKopieren) return tx("sch.kopie", { g: groesse(job.info.groesse) });
  if (!job.ergebnis) return "";
  const bezug = job.ergebnis.quelleBytes || job.info.groesse;
  if (!bezug) return tx("sch.geschaetzt", { g });
  const p = Math.round((job.ergebnis.bytes / bezug - 1) * 100);
  if (job.ergebnis.lohntNicht) return tx("sch.lohntNicht", { g, p: Math.max(0, p) });
  return tx("sch.prozent", { g, p: mitVorzeichen(-p) });
}

// The queue line as markup; an estimate shows in green when it pays off, else in red.
export function zustandHtml(job) {
  const text = esc(jobZustand(job));
  if (job.status !== "bereit" || !job.ergebnis || job.e.bildKopieren || !job.info) return text;
  return `<span class="${job.ergebnis.lohntNicht ? "schlecht" : "gut"}">${text}</span>`;
}

export function fortschrittsAnteil(job) {
  if (job.status === "kodiert") return job.fort?.anteil ?? 0;
  if (job.status === "sucht") return job.stand?.anteil ?? 0;
  return 0;
}

export function balkenHtml(anteil) {
  return `<span class="balken"><span style="width: ${(anteil * 100).toFixed(1)}%"></span></span>`;
}

function jobEintrag(job) {
  const bild = job.bilder[1] || job.bilder[0];
  const anteil = fortschrittsAnteil(job);
  const daumen = bild ? ` style="background-image: url(&quot;${esc(bild)}&quot;)"` : "";
  const balken = anteil > 0 ? balkenHtml(anteil) : "";
  const weg = laeuftJob(job)
    ? ""
    : `<button type="button" class="weg" data-weg="${esc(job.id)}"` +
      ` aria-label="${esc(tx("liste.weg"))}" title="${esc(tx("liste.wegTitel"))}">×</button>`;
  return (
    `<li class="job ist-${esc(job.status)}" data-job="${esc(job.id)}" tabindex="0"` +
    ` aria-current="${job.id === S.aktiv}"><span class="daumen"${daumen}></span>` +
    `<span class="job-text"><span class="job-name" title="${esc(job.pfad)}">${esc(job.name)}</span>` +
    `<span class="job-status">${zustandHtml(job)}</span></span>${balken}${weg}</li>`
  );
}

export function zeichneListe() {
  const liste = document.getElementById("liste");
  fokusHalten(liste, () => (liste.innerHTML = S.jobs.map(jobEintrag).join("")));
  document.querySelector(".schlange").classList.toggle("ist-leer", S.jobs.length === 0);
  const bereit = S.jobs.filter((j) => j.status === "bereit").length;
  const alle = document.getElementById("alle");
  alle.disabled = S.laeuft || bereit === 0;
  alle.textContent = bereit > 1 ? tx("liste.kodierenN", { n: bereit }) : tx("liste.kodieren");
  const offen = S.jobs.filter(brauchtProbe).length;
  const proben = document.getElementById("alleProben");
  proben.hidden = S.jobs.length < 2;
  proben.disabled = S.laeuft || offen === 0;
  proben.textContent = offen > 1 ? tx("liste.probenN", { n: offen }) : tx("liste.proben");
}

// The main area; it keeps its scroll position and the focus across a redraw.
export function zeichneHaupt() {
  const haupt = document.getElementById("haupt");
  fokusHalten(haupt, () => {
    const oben = haupt.scrollTop;
    haupt.innerHTML = hauptHtml();
    haupt.scrollTop = oben;
    const job = aktiv();
    if (job?.info && S.umg?.werkzeug) nachJobAnsicht(job);
  });
}

// What the job view draws once its markup is in place: the player back into its place, the
// loudness curves and the preview's timeline.
function nachJobAnsicht(job) {
  spielerEinsetzen(job);
  kurvenZeichnen(job);
  vsBilder(job);
}

function hauptHtml() {
  if (S.umg === null) return `<p class="mitte">${esc(tx("haupt.pruefe"))}</p>`;
  if (!S.umg.werkzeug) return einrichten();
  const job = aktiv();
  if (!job) return leereAnsicht();
  if (job.info) return jobAnsicht(job);
  if (job.status === "fehler")
    return `<p class="mitte">${tx("haupt.nichtLesbar")}${esc(job.fehler)}</p>`;
  return `<p class="mitte">${tx("haupt.lese", { name: esc(job.name) })}</p>`;
}

function leereAnsicht() {
  return (
    `<div class="leer"><h1>${esc(tx("haupt.titel"))}</h1><p>${esc(tx("haupt.text"))}</p>` +
    `<button type="button" class="knopf haupt" data-tun="hinzu">${esc(tx("haupt.waehlen"))}</button></div>`
  );
}

// The job view: the video's head, the apply-to-all box, the result or error, the hints, the
// settings, the audio, the clips and the preview, and in the expert view the expert panel.
function jobAnsicht(job) {
  const ziel = job.plan
    ? `<p class="ziel">${esc(tx("kopf.ziel", { p: job.plan.zielpfad }))}</p>`
    : "";
  const chips = kopfChips(job.info)
    .map((chip) => `<span class="chip">${chip}</span>`)
    .join("");
  return (
    `<section class="videokopf"><div class="streifen">${streifenHtml(job)}</div>` +
    `<div class="videodaten"><h1>${esc(job.name)}</h1><div class="chips">${chips}</div>${ziel}</div></section>` +
    fuerAlleBox(job) +
    ergebnisBox(job) +
    hinweise(job) +
    szenarioAbschnitt(job) +
    qualitaetAbschnitt(job) +
    formatAbschnitt(job) +
    zeichneTon(job) +
    zeichneClips(job) +
    zeichneVorschau(job) +
    (S.modus === "profi" ? zeichneProfi(job) : "")
  );
}

// The facts of the video as markup chips: size, rate, length, codec, file size, bitrate, audio.
function kopfChips(analyse) {
  const ton = analyse.ton ?? [];
  const tonText =
    ton.length > 1
      ? tx("kopf.tonspuren", { n: ton.length })
      : ton.length === 1
        ? tx("kopf.tonspur", { n: 1 })
        : tx("kopf.keinTon");
  const codec = esc(
    String(analyse.vcodec).toUpperCase() + " · " + tx("kopf.bit", { n: analyse.bittiefe }),
  );
  return [
    `<b>${analyse.breite}×${analyse.hoehe}</b>`,
    esc(zahl(analyse.fps, 2) + " fps" + (analyse.vfr ? tx("kopf.schwankend") : "")),
    esc(zeit(analyse.dauer)),
    codec + (analyse.hdr ? " · HDR" : ""),
    `<b>${esc(groesse(analyse.groesse))}</b>`,
    ...(analyse.kbps > 0 ? [esc(zahl(analyse.kbps / 1000) + " Mbit/s")] : []),
    esc(tonText),
  ];
}

// The three still frames in order, each an empty place until it has arrived.
function streifenHtml(job) {
  return [0, 1, 2]
    .map((platz) =>
      job.bilder[platz]
        ? `<img src="${esc(job.bilder[platz])}" alt="">`
        : `<span class="platz"></span>`,
    )
    .join("");
}

export function zeichneStreifen(job) {
  const streifen = document.querySelector("#haupt .streifen");
  if (streifen) streifen.innerHTML = streifenHtml(job);
}

// Offered while other unfinished jobs are in the queue.
function fuerAlleBox(job) {
  const andere = S.jobs.filter((j) => j !== job && j.status !== "fertig").length;
  if (andere === 0) return "";
  const eigene = S.rueckgaengig?.quelle === job.id;
  const text = eigene ? tx("fa.gilt", { n: S.rueckgaengig.n }) : tx("fa.frage");
  const knoepfe = eigene
    ? `<button type="button" class="link" data-tun="fueralle-zurueck">${esc(tx("fa.zurueck"))}</button>` +
      `<button type="button" class="knopf klein" data-tun="fueralle">${esc(tx("fa.nochmal"))}</button>`
    : `<button type="button" class="knopf klein haupt" data-tun="fueralle">` +
      `${esc(tx("fa.fuerAlle", { n: andere }))}</button>`;
  return (
    `<div class="fueralle"><p><b>${esc(tx("fa.anzahl", { n: andere + 1 }))}</b> ${esc(text)}` +
    ` ${info("fueralle")}</p><div class="knoepfe">${knoepfe}</div></div>`
  );
}

// A finished job's saving and file, or a failed job's error text.
function ergebnisBox(job) {
  if (job.status === "fertig" && job.fertig) {
    const s = ersparnis(job.fertig.bytes, job.info.groesse);
    const fertig = tx("erg.fertig", {
      neu: groesse(job.fertig.bytes),
      alt: groesse(job.info.groesse),
    });
    return (
      `<div class="ergebnis">${s === null ? "" : `<span class="gross">${mitVorzeichen(s)} %</span>`}` +
      `<p><b>${esc(fertig)}</b></p><p class="pfad">${esc(job.fertig.pfad)}</p>` +
      `<button type="button" class="knopf" data-tun="zeigen">${esc(tx("erg.zeigen"))}</button></div>`
    );
  }
  if (job.status !== "fehler" || !job.fehler) return "";
  return (
    `<div class="ergebnis ist-rot"><span class="gross">${esc(tx("erg.fehler"))}</span>` +
    `<p>${tx("erg.fehlerText")}</p><pre>${esc(job.fehler)}</pre>` +
    `<button type="button" class="knopf" data-tun="nochmal">${esc(tx("erg.nochmal"))}</button></div>`
  );
}

// The view switch shows the view in use.
export function modusMarkieren() {
  for (const knopf of document.querySelectorAll(".modus [data-modus]"))
    knopf.setAttribute("aria-checked", String(knopf.dataset.modus === S.modus));
}

// The expert panel: every encoder setting, trim, container, folder, name addition and the
// command line.

import { stufeVon, wahl } from "./ansicht.js";
import { info } from "./blase.js";
import { SZENARIEN } from "./daten.js";
import { aendern, qBereich } from "./einstellungen.js";
import { esc, fehlerText, meldung, zahl, zeit, zeitLesen } from "./format.js";
import { kurve } from "./hinweise.js";
import { tx } from "./sprache.js";
import { S } from "./zustand.js";

// The heights and frame rates a source can be limited to; only those below the source's count.
const HOEHEN = [2160, 1440, 1080, 720, 480];
const BILDRATEN = [60, 50, 30, 25];

// What the name addition may not hold: the characters a file name cannot carry.
const ZUSATZ_VERBOTEN = /[\\/:*?"<>|]/g;
const ZUSATZ_LAENGE = 60;

// One labelled row: the label, its "?" button where there is one, and the control.
function profiZeile(label, hilfe, inhalt) {
  return (
    `<div class="profi-zeile"><div class="feldkopf">${esc(label)}${hilfe ? " " + info(hilfe) : ""}</div>` +
    `<div class="feld">${inhalt}</div></div>`
  );
}

function profiGruppe(titel, zeilen) {
  return `<div class="profi-gruppe"><h3>${esc(titel)}</h3>${zeilen.join("")}</div>`;
}

// A slider for `name`: at its value, or at the scenario's value `sz` while it has none. The scale
// offers the way back to the scenario's value once a value is set.
function regler({ name, wert, von, bis, schritt, sz = null, links, rechts, einheit = "" }) {
  const stand = wert ?? sz ?? von;
  let mitte = "";
  if (sz !== null && wert !== null)
    mitte =
      `<button type="button" class="link" data-zurueck="${esc(name)}">` +
      `${esc(tx("pr.szWert", { w: zahl(sz) + einheit }))}</button>`;
  else if (sz !== null) mitte = `<span>${esc(tx("pr.vomSz"))}</span>`;
  return (
    `<div class="regler"><input type="range" data-regler="${esc(name)}" min="${von}" max="${bis}"` +
    ` step="${schritt}" value="${stand}"><output>${esc(zahl(stand) + einheit)}</output></div>` +
    `<div class="skala"><span>${esc(links)}</span>${mitte}<span>${esc(rechts)}</span></div>`
  );
}

function schalter(name, an, label, aus) {
  return (
    `<label class="schalter"><input type="checkbox" data-schalter="${esc(name)}"${an ? " checked" : ""}` +
    `${aus ? " disabled" : ""}>${label}</label>`
  );
}

function qualitaetsGruppe(job) {
  const { qualitaet: q, codec, geraet } = job.e;
  const zeilen = [
    profiZeile(
      tx("pr.art"),
      "qmodus",
      wahl("qart", q.art, [
        ["ziel", esc(tx("pr.auto"))],
        ["fest", esc(tx("pr.fest"))],
      ]),
    ),
  ];
  if (q.art === "ziel")
    zeilen.push(
      profiZeile(
        tx("pr.vmaf"),
        "vmaf",
        regler({
          name: "vmaf",
          wert: q.vmaf,
          von: 85,
          bis: 99,
          schritt: 0.5,
          links: tx("pr.kleiner"),
          rechts: tx("pr.besser"),
        }),
      ),
    );
  else {
    const [von, bis] = qBereich(codec, geraet);
    zeilen.push(
      profiZeile(
        tx("pr.qwert", { art: geraet === "gpu" ? "CQ" : "CRF" }),
        "qfest",
        regler({
          name: "qfest",
          wert: q.wert,
          von,
          bis,
          schritt: 1,
          links: tx("pr.besserGroesser"),
          rechts: tx("pr.kleinerSchwaecher"),
        }),
      ),
    );
  }
  return profiGruppe(tx("pr.qualitaet"), zeilen);
}

// The heights below the source's, each a choice beside the original.
function hoehenWahl(e, analyse) {
  const optionen = HOEHEN.filter((h) => h < analyse.hoehe).map((h) => [h, h + "p"]);
  return wahl("hoeheMax", e.hoeheMax, [
    [null, esc(tx("pr.original", { x: analyse.hoehe + "p" }))],
    ...optionen,
  ]);
}

// The frame rates clearly below the source's (half a frame), so 59.94 does not offer 60.
function ratenWahl(e, analyse) {
  const optionen = BILDRATEN.filter((f) => f < analyse.fps - 0.5).map((f) => [f, String(f)]);
  return wahl("fpsMax", e.fpsMax, [
    [null, esc(tx("pr.original", { x: zahl(analyse.fps, 2) }))],
    ...optionen,
  ]);
}

function bildGruppe(job) {
  const { e, info: analyse } = job;
  const h264 = e.codec === "h264";
  const zehnBit = esc(tx("pr.zehnbit")) + (h264 ? esc(tx("pr.zehnbitH264")) : "");
  const zeilen = [
    profiZeile(tx("pr.aufloesung"), "aufloesung", hoehenWahl(e, analyse)),
    profiZeile(tx("pr.bildrate"), "fps", ratenWahl(e, analyse)),
    profiZeile(tx("pr.farbtiefe"), "zehnbit", schalter("zehnBit", e.zehnBit, zehnBit, h264)),
    profiZeile(
      tx("pr.zeilen"),
      "zeilen",
      wahl("entflechten", e.entflechten, [
        [null, esc(tx("pr.automatisch"))],
        [true, esc(tx("pr.entfernen"))],
        [false, esc(tx("pr.nichtAnfassen"))],
      ]),
    ),
  ];
  if (analyse.hdr)
    zeilen.push(
      profiZeile(tx("pr.hdr"), "hdr", schalter("hdrZuSdr", e.hdrZuSdr, esc(tx("pr.sdr")))),
    );
  return profiGruppe(tx("pr.bild"), zeilen);
}

function encoderGruppe(job) {
  const e = job.e;
  const sz = SZENARIEN.find((s) => s.id === e.szenario) ?? {};
  const zeilen = [
    profiZeile(
      tx("pr.gruendlich"),
      "gruendlich",
      regler({
        name: "gruendlichkeit",
        wert: e.gruendlichkeit,
        von: 1,
        bis: 7,
        schritt: 1,
        links: tx("pr.schnell"),
        rechts: tx("pr.gruendlichRechts"),
      }),
    ),
    profiZeile(
      tx("pr.keyint"),
      "keyint",
      regler({
        name: "keyintSek",
        wert: e.keyintSek,
        von: 1,
        bis: 20,
        schritt: 1,
        sz: sz.keyint ?? null,
        links: "1 s",
        rechts: "20 s",
        einheit: " s",
      }),
    ),
    profiZeile(
      tx("pr.lookahead"),
      "lookahead",
      regler({
        name: "lookahead",
        wert: e.lookahead,
        von: 0,
        bis: 64,
        schritt: 4,
        sz: sz.lookahead ?? null,
        links: tx("pr.aus"),
        rechts: tx("pr.bilder64"),
      }),
    ),
    profiZeile(
      tx("pr.aq"),
      "aq",
      regler({
        name: "aqStaerke",
        wert: e.aqStaerke,
        von: 0,
        bis: 15,
        schritt: 1,
        sz: sz.aq ?? null,
        links: tx("pr.aus"),
        rechts: tx("pr.stark"),
      }),
    ),
  ];
  return profiGruppe(tx("pr.encoder"), zeilen);
}

function zeitFeld(name, wert, platzhalter) {
  return (
    `<input type="text" class="zeitfeld" data-zeit="${name}" value="${wert == null ? "" : esc(zeit(wert))}"` +
    ` placeholder="${esc(platzhalter)}">`
  );
}

// The tag an output name gets without an addition.
function namensTag(codec) {
  return "(Zarvik " + ({ av1: "AV1", hevc: "HEVC" }[codec] ?? "H.264") + ")";
}

function dateiGruppe(job) {
  const { e, info: analyse } = job;
  const schnitt =
    zeitFeld("start", e.start, "0:00") +
    ` ${esc(tx("pr.bis"))} ` +
    zeitFeld("ende", e.ende, zeit(analyse.dauer));
  const untertitel =
    e.behaelter === "mkv" && analyse.untertitel > 0
      ? " " +
        schalter("untertitel", e.untertitel, esc(tx("pr.untertitel", { n: analyse.untertitel })))
      : "";
  const behaelter =
    wahl("behaelter", e.behaelter, [
      ["mp4", "MP4"],
      ["mkv", "MKV"],
    ]) + untertitel;
  const weg = e.ordner
    ? ` <button type="button" class="link" data-tun="ordnerweg">${esc(tx("pr.nebenOriginal"))}</button>`
    : "";
  const ordner =
    `<button type="button" class="knopf klein" data-tun="ordner">` +
    `${esc(tx(e.ordner ? "pr.ordnerAnders" : "pr.ordnerWaehlen"))}</button>` +
    weg +
    `<small class="ordner">${esc(e.ordner ?? tx("pr.nebenOriginalGross"))}</small>`;
  const zusatz =
    `<input type="text" class="zusatzfeld" data-zusatz value="${esc(e.zusatz)}"` +
    ` placeholder="${esc(namensTag(e.codec))}">`;
  return profiGruppe(tx("pr.schnittDatei"), [
    profiZeile(tx("pr.schnitt"), "schnitt", schnitt),
    profiZeile(tx("pr.behaelter"), "behaelter", behaelter),
    profiZeile(tx("pr.ordner"), "ordner", ordner),
    profiZeile(tx("pr.zusatz"), null, zusatz),
  ]);
}

// The panel's markup, for the expert view.
export function zeichneProfi(job) {
  const messung = job.ergebnis
    ? `<div class="messung"><h3>${esc(tx("pr.messung"))}</h3>${kurve(job)}</div>`
    : "";
  const befehl = job.plan
    ? `<details class="befehl-block"><summary>${esc(tx("pr.befehl"))}</summary>` +
      `<pre class="befehl">${esc(job.plan.befehl)}</pre></details>`
    : "";
  return (
    `<details class="profi" open><summary><b>${esc(tx("pr.titel"))}</b> ` +
    `<small>${esc(tx("pr.titelKlein"))}</small></summary><div class="profi-gruppen">` +
    qualitaetsGruppe(job) +
    bildGruppe(job) +
    encoderGruppe(job) +
    dateiGruppe(job) +
    `</div>${messung}<div class="knoepfe links">` +
    `<button type="button" class="knopf klein" data-tun="merken">${esc(tx("pr.merken"))}</button>` +
    `<button type="button" class="knopf klein" data-tun="zuruecksetzen">${esc(tx("pr.anfang"))}</button>` +
    `</div>${befehl}</details>`
  );
}

// A slider being dragged shows its position; the setting changes when it is let go.
function reglerZeigen(el) {
  const ausgabe = el.parentElement.querySelector("output");
  if (ausgabe)
    ausgabe.textContent = zahl(Number(el.value)) + (el.dataset.regler === "keyintSek" ? " s" : "");
}

// A slider let go: an explicit value, also when it equals the scenario's. A VMAF target picks the
// level with exactly that target, else the job's own.
function reglerSetzen(job, name, w) {
  if (name === "vmaf") {
    if (aendern(job, (e) => (e.qualitaet = { art: "ziel", vmaf: w }), "bild"))
      job.stufe = stufeVon(w)?.id ?? "eigen";
  } else if (name === "qfest")
    aendern(job, (e) => (e.qualitaet = { art: "fest", wert: w }), "bild");
  else aendern(job, (e) => (e[name] = w), "bild");
}

function schalterSetzen(job, name, an) {
  aendern(job, (e) => (e[name] = an), name === "untertitel" ? "datei" : "bild");
}

// A trim time: empty clears it; a text that is no time, or one outside the video, is refused with
// the field emptied and the setting as it was.
function schnittSetzen(job, el) {
  const s = zeitLesen(el.value);
  if (s !== null && (Number.isNaN(s) || s < 0 || s > job.info.dauer)) {
    meldung(tx("ab.zeit", { z: zeit(job.info.dauer) }), true);
    el.value = "";
    return;
  }
  aendern(job, (e) => (e[el.dataset.zeit] = s), "bild");
}

// The name addition without the characters a file name cannot hold, cut to 60 characters (code
// points, so that no character is split).
function zusatzSetzen(job, text) {
  const sauber = Array.from(String(text).replace(ZUSATZ_VERBOTEN, ""))
    .slice(0, ZUSATZ_LAENGE)
    .join("");
  aendern(job, (e) => (e.zusatz = sauber), "datei");
}

// The native folder dialog; a cancelled one changes nothing.
export async function ordnerWaehlen(job) {
  if (!huelle.dialog) return;
  try {
    const ordner = await huelle.dialog.oeffnen({ titel: tx("ab.wohin"), ordner: true });
    if (ordner && S.jobs.includes(job)) aendern(job, (e) => (e.ordner = ordner), "datei");
  } catch (f) {
    meldung(fehlerText(f), true);
  }
}

export const PROFI_TATEN = {
  ordner: { mitJob: true, tun: ordnerWaehlen },
  ordnerweg: { mitJob: true, tun: (job) => aendern(job, (e) => (e.ordner = null), "datei") },
};
export const PROFI_EINGABEN = [{ attr: "regler", tun: (el) => reglerZeigen(el) }];
export const PROFI_AENDERUNGEN = [
  { attr: "regler", tun: (el, job) => reglerSetzen(job, el.dataset.regler, Number(el.value)) },
  { attr: "schalter", tun: (el, job) => schalterSetzen(job, el.dataset.schalter, el.checked) },
  { attr: "zeit", tun: (el, job) => schnittSetzen(job, el) },
  { attr: "zusatz", tun: (el, job) => zusatzSetzen(job, el.value) },
];

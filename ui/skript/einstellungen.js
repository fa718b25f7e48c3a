// A job's settings: the defaults of a new job, which encoder a codec needs, the range of a fixed
// quality value, and the one way a setting is changed (`aendern`), after which the job is planned.

import { fehlerText, meldung } from "./format.js";
import { istObjekt, laden } from "./speicher.js";
import { tx } from "./sprache.js";
import { tonBericht } from "./ton.js";
import { zeichneHauptWennAktiv } from "./zeichnen.js";
import { kann, rufe } from "./zustand.js";

// [lowest, highest, default] of the fixed quality value: CQ on the graphics card, CRF on the
// processor.
export const Q_BEREICHE = {
  av1: { gpu: [14, 48, 30], cpu: [16, 55, 32] },
  hevc: { gpu: [14, 40, 26], cpu: [14, 38, 24] },
  h264: { gpu: [14, 38, 24], cpu: [14, 36, 22] },
};

export function qBereich(codec, geraet) {
  return Q_BEREICHE[codec]?.[geraet] ?? [14, 48, 30];
}

export const ENCODER = {
  av1: { gpu: "av1Nvenc", cpu: "svtav1" },
  hevc: { gpu: "hevcNvenc", cpu: "x265" },
  h264: { gpu: "h264Nvenc", cpu: "x264" },
};

function encoderVon(codec) {
  return ENCODER[codec] ?? ENCODER.h264;
}

export function gpuFuer(codec) {
  return kann()[encoderVon(codec).gpu] === true;
}

export function cpuFuer(codec) {
  return kann()[encoderVon(codec).cpu] === true;
}

function grundEinstellungen() {
  return {
    codec: "av1",
    geraet: "gpu",
    szenario: "normal",
    qualitaet: { art: "ziel", vmaf: 95 },
    hoeheMax: null,
    fpsMax: null,
    zehnBit: true,
    gruendlichkeit: 7,
    keyintSek: null,
    lookahead: null,
    aqStaerke: null,
    hdrZuSdr: false,
    entflechten: null,
    ton: { modus: "original", kbps: 256, spuren: [], mischen: false, pegel: [] },
    start: null,
    ende: null,
    behaelter: "mp4",
    untertitel: false,
    ordner: null,
    zusatz: "",
    intro: null,
    outro: null,
    bildKopieren: false,
  };
}

// Trim and picture copy belong to one file; a remembered default never carries them over.
export const NUR_FUER_EINE_DATEI = ["start", "ende", "bildKopieren"];

// The settings and level of a new job: the built-in defaults under what the user remembered,
// on a device that can encode the codec.
export function standard() {
  const vorgaben = istObjekt(laden().vorgaben) ? laden().vorgaben : {};
  const e = grundEinstellungen();
  for (const [schluessel, wert] of Object.entries(istObjekt(vorgaben.e) ? vorgaben.e : {})) {
    if (NUR_FUER_EINE_DATEI.includes(schluessel)) continue;
    if (schluessel === "ton" && !istObjekt(wert)) continue;
    e[schluessel] = structuredClone(wert);
  }
  // The track choice and the gains belong to one video.
  e.ton.spuren = [];
  e.ton.pegel = [];
  if (!gpuFuer(e.codec) && cpuFuer(e.codec)) e.geraet = "cpu";
  if (e.geraet === "cpu" && !cpuFuer(e.codec) && gpuFuer(e.codec)) e.geraet = "gpu";
  const stufe = typeof vorgaben.stufe === "string" ? vorgaben.stufe : "ausgewogen";
  return { e, stufe };
}

// Whether the job's quality search or encode runs.
export function laeuftJob(job) {
  return job.status === "sucht" || job.status === "kodiert";
}

// Applies `aenderung` (a function that edits the settings) to the job. `art`: "bild" drops the
// estimate, "ton" and "datei" keep it. Refused while the job runs, and then nothing changes.
// Returns whether the change was made.
export function aendern(job, aenderung, art) {
  if (laeuftJob(job)) {
    meldung(tx("laeuft.erst"), true);
    return false;
  }
  aenderung(job.e);
  if (art === "bild") job.ergebnis = null;
  if (art === "ton" && job.mess) tonBericht(job);
  if (["fertig", "fehler", "abgebrochen"].includes(job.status)) {
    job.status = "bereit";
    job.fertig = null;
    job.fehler = null;
  }
  planen(job);
  return true;
}

// Asks the core for the job's plan; the reply lands on this job even when another one has been
// selected meanwhile. A failure keeps the former plan.
export async function planen(job) {
  if (!job.info) return;
  try {
    job.plan = await rufe("planen", { info: job.info, e: job.e });
    zeichneHauptWennAktiv(job);
  } catch (f) {
    meldung(fehlerText(f), true);
  }
}

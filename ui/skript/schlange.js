// The queue: adding videos by dialog or drop, selecting and removing them.

import { clipSchalten } from "./clips.js";
import { VIDEO_ENDUNGEN } from "./daten.js";
import { laeuftJob, planen } from "./einstellungen.js";
import { fehlerText, meldung } from "./format.js";
import { TON_ENDUNG, VORSCHAU_ENDUNG } from "./protokoll.js";
import { P, spielerLeeren } from "./spieler.js";
import { tx } from "./sprache.js";
import { pegelNeu, tonMessen } from "./ton.js";
import { vorlageAnwenden } from "./vorlage.js";
import { zeichne, zeichneHauptWennAktiv, zeichneListe, zeichneStreifen } from "./zeichnen.js";
import { S, aktiv, jobVon, neuerAuftrag, rufe } from "./zustand.js";

function endungVon(pfad) {
  const name = pfad.split("/").pop();
  return name.slice(name.lastIndexOf(".") + 1).toLowerCase();
}

// The native open dialog for several videos. Without the shell's dialogs nothing opens.
export async function waehlen() {
  if (!huelle.dialog) return;
  try {
    const pfade = await huelle.dialog.oeffnen({
      titel: tx("ab.waehlen"),
      mehrere: true,
      filter: [
        { name: tx("videos"), endungen: VIDEO_ENDUNGEN },
        { name: tx("alleDateien"), endungen: ["*"] },
      ],
    });
    if (pfade) hinzufuegen([pfade].flat());
  } catch (f) {
    meldung(fehlerText(f), true);
  }
}

// Files dragged over the window and dropped: only videos are taken.
export function ablegen({ art, pfade }) {
  document.body.classList.toggle("zieht", art === "enter" || art === "over");
  if (art !== "drop") return;
  const videoPfade = (pfade ?? []).filter((p) => VIDEO_ENDUNGEN.includes(endungVon(p)));
  if (videoPfade.length > 0) hinzufuegen(videoPfade);
  else meldung(tx("ab.keinVideo"), true);
}

// Adds the videos that are not in the queue yet and reads each one.
export function hinzufuegen(pfade) {
  if (!S.umg?.werkzeug) {
    meldung(tx("erst.ffmpeg"), true);
    return;
  }
  for (const pfad of pfade) {
    if (S.jobs.some((j) => j.pfad === pfad)) continue;
    const job = neuerAuftrag(pfad);
    S.jobs.push(job);
    if (!aktiv()) S.aktiv = job.id;
    analysieren(job);
  }
  zeichne();
}

async function analysieren(job) {
  let info = null;
  let fehler = null;
  try {
    info = await rufe("analysieren", { pfad: job.pfad });
  } catch (f) {
    fehler = fehlerText(f);
  }
  if (!S.jobs.includes(job)) return; // removed while it was read
  if (info) analyseAnnehmen(job, info);
  else {
    job.status = "fehler";
    job.fehler = fehler;
  }
  zeichneHauptWennAktiv(job);
}

// What follows a video's analysis: limits it does not reach cleared, one gain entry per track,
// waiting settings applied, the plan, the loudness of several tracks, the clips read again from
// their remembered files and three still frames.
function analyseAnnehmen(job, info) {
  job.info = info;
  job.status = "bereit";
  limitsPruefen(job.e, info);
  job.e.ton.pegel = pegelNeu(info);
  if (job.vorlage) {
    const vorlage = job.vorlage;
    delete job.vorlage;
    vorlageAnwenden(job, vorlage);
  } else planen(job);
  if ((info.ton ?? []).length > 1) tonMessen(job);
  for (const art of ["intro", "outro"]) if (job.e[art]) clipSchalten(job, art, true);
  for (const [platz, f] of STANDBILD_STELLEN.entries()) standbildHolen(job, platz, f);
}

// A size or rate limit that the source does not reach has nothing to limit.
export function limitsPruefen(e, info) {
  if (e.hoeheMax != null && e.hoeheMax >= info.hoehe) e.hoeheMax = null;
  if (e.fpsMax != null && e.fpsMax >= info.fps - 0.01) e.fpsMax = null;
}

// Where the three still frames of a video are taken, as shares of its duration.
const STANDBILD_STELLEN = [0.12, 0.5, 0.86];

// One still frame into its place; a frame that fails leaves the place empty.
async function standbildHolen(job, platz, f) {
  try {
    const bild = await rufe("standbild", { pfad: job.pfad, sek: Math.max(0, job.info.dauer * f) });
    if (!S.jobs.includes(job)) return;
    job.bilder[platz] = bild;
    zeichneListe();
    if (job.id === S.aktiv) zeichneStreifen(job);
  } catch {
    // the place stays empty
  }
}

export function auswaehlen(id) {
  S.aktiv = id;
  zeichne();
  document.getElementById("haupt").scrollTop = 0;
}

// Takes a job out of the queue; the source file stays. Its measurement and preview are
// cancelled, and a waiting batch skips it.
export function entfernen(id) {
  const job = jobVon(id);
  if (!job || laeuftJob(job)) return;
  job.status = "entfernt";
  for (const endung of [TON_ENDUNG, VORSCHAU_ENDUNG])
    rufe("abbrechen", { id: job.id + endung }).catch(() => {});
  if (P.job === id) spielerLeeren();
  S.jobs = S.jobs.filter((j) => j !== job);
  if (S.aktiv === id) S.aktiv = S.jobs[0]?.id ?? null;
  zeichne();
}

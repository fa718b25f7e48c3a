// Carrying one job's settings over to the others, and undoing that.

import { NUR_FUER_EINE_DATEI, laeuftJob, planen } from "./einstellungen.js";
import { meldung } from "./format.js";
import { limitsPruefen } from "./schlange.js";
import { tx, videos } from "./sprache.js";
import { pegelNeu, tonBericht } from "./ton.js";
import { zeichne } from "./zeichnen.js";
import { S } from "./zustand.js";

// Copies the settings and level of `quelle` ({e, stufe, info}, a job or a waiting record) onto
// `ziel`. Trim and picture copy stay the target's own; what the target's file cannot have is
// cleared.
export function vorlageAnwenden(ziel, quelle) {
  const e = structuredClone(quelle.e);
  for (const schluessel of NUR_FUER_EINE_DATEI) e[schluessel] = ziel.e[schluessel];
  if (ziel.info) anDateiAnpassen(e, ziel, quelle.info);
  ziel.e = e;
  ziel.stufe = quelle.stufe;
  ziel.ergebnis = null;
  if (ziel.status === "fehler" || ziel.status === "abgebrochen") {
    ziel.status = "bereit";
    ziel.fehler = null;
  }
  if (ziel.mess) tonBericht(ziel);
  planen(ziel);
}

// Track choice and gains carry over only between videos with the same number of tracks.
function anDateiAnpassen(e, ziel, quellInfo) {
  limitsPruefen(e, ziel.info);
  const spuren = (ziel.info.ton ?? []).length;
  if (!quellInfo || (quellInfo.ton ?? []).length !== spuren) {
    e.ton.spuren = [];
    e.ton.pegel = structuredClone(ziel.e.ton.pegel);
  }
  if (e.untertitel && !ziel.info.untertitel) e.untertitel = false;
}

// Whether apply-to-all leaves the job alone: it runs, waits in a batch or is done.
function fuerAlleAus(job) {
  return ["sucht", "kodiert", "fertig", "wartet"].includes(job.status);
}

// The source's settings onto every other job that may change; a job still being read takes them
// when its analysis arrives. Keeps what each had for the undo.
export function fuerAlle(quelle) {
  const alt = [];
  let ausgelassen = 0;
  for (const job of S.jobs) {
    if (job === quelle) continue;
    if (fuerAlleAus(job)) {
      ausgelassen++;
      continue;
    }
    alt.push({ job, e: structuredClone(job.e), stufe: job.stufe });
    if (job.status === "analyse")
      job.vorlage = { e: structuredClone(quelle.e), stufe: quelle.stufe, info: quelle.info };
    else vorlageAnwenden(job, quelle);
  }
  S.rueckgaengig = alt.length > 0 ? { quelle: quelle.id, alt, n: alt.length } : null;
  zeichne();
  if (alt.length === 0) {
    meldung(tx("fa.keine"), true);
    return;
  }
  const aus = ausgelassen > 0 ? tx("fa.ausgelassen", { n: ausgelassen }) : "";
  meldung(tx("fa.uebertragen", { n: videos(alt.length), aus }));
}

// Gives every job that is still in the queue and not running what it had before the last
// apply-to-all. A job that was read meanwhile keeps the gain entries its analysis made.
export function fuerAlleZurueck() {
  if (!S.rueckgaengig) return;
  for (const { job, e, stufe } of S.rueckgaengig.alt) {
    if (!S.jobs.includes(job) || laeuftJob(job)) continue;
    delete job.vorlage;
    job.e = structuredClone(e);
    if (job.info && job.e.ton.pegel.length === 0) job.e.ton.pegel = pegelNeu(job.info);
    job.stufe = stufe;
    job.ergebnis = null;
    planen(job);
  }
  S.rueckgaengig = null;
  zeichne();
  meldung(tx("fa.zurueckGemacht"));
}

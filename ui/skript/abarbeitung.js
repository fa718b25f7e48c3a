// The estimate and the encode of one job, the two batches and stopping them. At most one
// search or encode runs; `S.laeuft` says so from its start until its answer, on every path.

import { planen } from "./einstellungen.js";
import { fehlerText, groesse, meldung } from "./format.js";
import { ABGEBROCHEN } from "./protokoll.js";
import { tx, videos } from "./sprache.js";
import { zeichne, zeichneListe } from "./zeichnen.js";
import { S, rufe } from "./zustand.js";

async function laufenLassen(job, status, kommando, args) {
  job.status = status;
  S.laeuft = true;
  try {
    zeichne();
    return await rufe(kommando, { id: job.id, info: job.info, e: job.e, ...args });
  } finally {
    S.laeuft = false;
  }
}

// A run that ended without its answer: cancelled, the job takes `nachAbbruch` and the toast
// `abbruchText` shows; any other failure marks it failed with the error text.
function fehlgeschlagen(job, f, nachAbbruch, abbruchText) {
  const text = fehlerText(f);
  if (text === ABGEBROCHEN) {
    job.status = nachAbbruch;
    meldung(tx(abbruchText));
  } else {
    job.status = "fehler";
    job.fehler = text;
  }
}

// The quality search with its size estimate; the estimate, or null.
export async function probe(job) {
  job.stand = null;
  job.fehler = null;
  try {
    const ergebnis = await laufenLassen(job, "sucht", "suchen", {});
    job.ergebnis = ergebnis;
    job.status = "bereit";
    return ergebnis;
  } catch (f) {
    fehlgeschlagen(job, f, "bereit", "ab.probeAbgebrochen");
    return null;
  } finally {
    zeichne();
  }
}

// Encodes one job, estimating first where the target needs it; whether it was encoded.
export async function kodieren(job) {
  if (job.status === "fehler" || job.status === "abgebrochen") {
    job.status = "bereit";
    job.fehler = null;
  }
  if (job.e.qualitaet.art === "ziel" && !job.ergebnis && !job.e.bildKopieren) {
    if (!(await probe(job)) || job.status === "fehler") return false;
  }
  if (job.ergebnis?.lohntNicht && !job.e.bildKopieren && !job.keineAutoKopie) kopierenStattNeu(job);
  const q = job.e.qualitaet.art === "fest" ? job.e.qualitaet.wert : (job.ergebnis?.q ?? 0);
  job.fort = null;
  try {
    job.fertig = await laufenLassen(job, "kodiert", "kodieren", { q });
    job.status = "fertig";
    meldung(tx("ab.fertig", { name: job.name, g: groesse(job.fertig.bytes) }));
    return true;
  } catch (f) {
    fehlgeschlagen(job, f, "abgebrochen", "ab.abgebrochen");
    return false;
  } finally {
    zeichne();
  }
}

// Re-encoding would not make it smaller: the picture is copied, once and never after the user
// chose to re-encode. Planned again so that the shown output name is the one written.
function kopierenStattNeu(job) {
  job.e.bildKopieren = true;
  job.autoKopie = true;
  meldung(
    tx("ab.nichtKleiner", {
      name: job.name,
      neu: groesse(job.ergebnis.bytes),
      alt: groesse(job.ergebnis.quelleBytes || job.info.groesse),
    }),
  );
  planen(job);
}

// Whether a job still needs an estimate.
export function brauchtProbe(job) {
  return job.status === "bereit" && !!job.info && !job.ergebnis && !job.e.bildKopieren;
}

// Estimates every job that needs one, one after the other, until the user stops.
export async function alleProben() {
  S.stopp = false;
  const stapel = S.jobs.filter(brauchtProbe);
  for (const job of stapel) {
    job.status = "wartet";
    job.probeWartet = true;
  }
  zeichneListe();
  let lohntNicht = 0;
  for (const job of stapel) {
    const dran = job.status === "wartet" && !S.stopp;
    delete job.probeWartet;
    if (!dran) continue;
    job.status = "bereit";
    const ergebnis = await probe(job);
    if (ergebnis?.lohntNicht) lohntNicht++;
  }
  for (const job of stapel) if (job.status === "wartet") job.status = "bereit";
  if (S.stopp) meldung(tx("ab.probenHalt"));
  else if (lohntNicht > 0) meldung(tx("ab.probenFertigMit", { n: videos(lohntNicht) }));
  else meldung(tx("ab.probenFertig"));
  S.stopp = false;
  zeichne();
}

// Encodes every ready job, one after the other; a failed one does not stop the others.
export async function alleKodieren() {
  S.stopp = false;
  const stapel = S.jobs.filter((j) => j.status === "bereit");
  for (const job of stapel) job.status = "wartet";
  zeichneListe();
  for (const job of stapel) {
    if (job.status !== "wartet" || S.stopp) continue;
    job.status = "bereit";
    S.aktiv = job.id;
    await kodieren(job);
  }
  if (S.stopp) meldung(tx("ab.schlangeHalt"));
  S.stopp = false;
  zeichne();
}

// Cancels the selected job's search or encode; a batch starts nothing after it.
export function abbrechen(job) {
  S.stopp = true;
  for (const j of S.jobs) if (j.status === "wartet") j.status = "bereit";
  rufe("abbrechen", { id: job.id }).catch(() => {});
  zeichneListe();
}

export function nochmal(job) {
  job.status = "bereit";
  job.fehler = null;
  zeichne();
}

// The finished file, selected in its folder.
export async function zeigen(job) {
  if (!job.fertig) return;
  try {
    await huelle.oeffner.imOrdnerZeigen(job.fertig.pfad);
  } catch (f) {
    meldung(fehlerText(f), true);
  }
}

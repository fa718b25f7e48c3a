// The audio settings that several views share: which tracks are chosen and the loudness report.

import { laeuftJob } from "./einstellungen.js";
import { fehlerText, meldung } from "./format.js";
import { ABGEBROCHEN, TON_ENDUNG } from "./protokoll.js";
import { tx } from "./sprache.js";
import { berichtErsetzen, hatMikro, stimmeVorn, unberuehrt } from "./tonfeld.js";
import { zeichneHauptWennAktiv } from "./zeichnen.js";
import { S, rufe } from "./zustand.js";

// The numbers of the chosen tracks: [-1] chooses none, an empty list every track.
export function gewaehlt(job) {
  const spuren = job.e.ton.spuren;
  if (spuren.length === 1 && spuren[0] === -1) return [];
  const alle = (job.info?.ton ?? []).map((t) => t.nr);
  return spuren.length === 0 ? alle : alle.filter((nr) => spuren.includes(nr));
}

// Asks for the loudness report of the job's measurements at its current gains and shows it; a
// failure keeps the report it had.
export async function tonBericht(job) {
  if (!job.mess) return;
  try {
    job.bericht = await rufe("ton_bericht", {
      mess: job.mess,
      pegel: job.e.ton.pegel,
      gewaehlt: gewaehlt(job),
    });
  } catch {
    return; // the report box keeps what it showed
  }
  berichtErsetzen(job);
}

// What a track carries, guessed from its title: the first list with a word in the title wins.
const ROLLEN_WORTE = [
  ["mikro", ["mic", "mikro", "voice", "stimme", "sprache", "kommentar", "commentary", "headset"]],
  ["stimmen", ["discord", "teamspeak", "chat", "freund", "mitspieler"]],
  ["musik", ["musik", "music", "spotify"]],
  ["spiel", ["game", "spiel", "desktop", "system", "capture", "aufnahme"]],
];

export function rolleRaten(titel) {
  const klein = String(titel ?? "").toLowerCase();
  return ROLLEN_WORTE.find(([, worte]) => worte.some((w) => klein.includes(w)))?.[0] ?? "";
}

// One gain entry per track of the analysed video, each at 0 dB with its guessed role.
export function pegelNeu(info) {
  return (info.ton ?? []).map((t) => ({ nr: t.nr, db: 0, rolle: rolleRaten(t.titel) }));
}

// Measures the loudness of every track, under the job's id with its ending; one measurement per
// job at a time. A cancel ends it without a word. Where the settings mix, a microphone is chosen among
// several tracks and no gain was touched, the suggestion follows at once.
export async function tonMessen(job) {
  if (job.tonMessung === "laeuft") return;
  job.tonMessung = "laeuft";
  job.tonAnteil = 0;
  zeichneHauptWennAktiv(job);
  try {
    job.mess = await rufe("ton_messen", { id: job.id + TON_ENDUNG, info: job.info });
    job.tonMessung = "fertig";
    const vorn = job.e.ton.mischen && hatMikro(job) && unberuehrt(job) && gewaehlt(job).length > 1;
    if (vorn && !laeuftJob(job)) await stimmeVorn(job, true);
    else await tonBericht(job);
  } catch (f) {
    const text = fehlerText(f);
    if (text === ABGEBROCHEN) delete job.tonMessung;
    else {
      job.tonMessung = "fehler";
      if (S.jobs.includes(job)) meldung(tx("ton.messFehler", { e: text }), true);
    }
  }
  if (S.jobs.includes(job)) zeichneHauptWennAktiv(job);
}

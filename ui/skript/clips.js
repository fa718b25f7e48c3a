// Intro and outro clips: remembered once, switched on per job.

import { abschnittsKopf } from "./ansicht.js";
import { VIDEO_ENDUNGEN } from "./daten.js";
import { aendern } from "./einstellungen.js";
import { esc, fehlerText, meldung, zahl } from "./format.js";
import { istObjekt, laden, speichern } from "./speicher.js";
import { tx } from "./sprache.js";
import { zeichneHauptWennAktiv } from "./zeichnen.js";
import { S, rufe } from "./zustand.js";

const CLIP_NAMEN = { intro: "Intro", outro: "Outro" };

// The remembered clip records {intro, outro}, each optional.
function gespeicherteClips() {
  const clips = laden().clips;
  return istObjekt(clips) ? clips : {};
}

function clipMerken(art, clip) {
  speichern({ clips: { ...gespeicherteClips(), [art]: clip } });
}

// An HDR source that keeps HDR cannot take clips.
function hdrOhneSdr(job) {
  return !!job.info?.hdr && !job.e.hdrZuSdr;
}

// Whether the job's encode joins a clip.
export function clipsAn(job) {
  return !!(job.e.intro || job.e.outro) && !hdrOhneSdr(job);
}

export function zeichneClips(job) {
  const hinweis = tx(hdrOhneSdr(job) ? "clip.hdr" : "clip.passend");
  const mischen =
    clipsAn(job) && (job.info.ton ?? []).length > 1 && !job.e.ton.mischen
      ? `<p class="klein">${esc(tx("clip.mischen"))}</p>`
      : "";
  return (
    `<section class="abschnitt">${abschnittsKopf(tx("clip.titel"), "intro", esc(hinweis))}` +
    `<div class="clips">${clipBox(job, "intro")}${clipBox(job, "outro")}</div>${mischen}</section>`
  );
}

function clipBox(job, art) {
  const name = CLIP_NAMEN[art];
  const clip = gespeicherteClips()[art];
  const an = !!job.e[art];
  if (!istObjekt(clip))
    return (
      `<div class="clip"><h3>${name}</h3><p class="klein">${esc(tx("clip.einmal"))}</p>` +
      `<button type="button" class="knopf klein" data-tun="clip-${art}">` +
      `${esc(tx("clip.waehlen", { name }))}</button></div>`
    );
  const plan = job.plan;
  const eingepasst =
    plan?.breite && (plan.breite !== clip.breite || plan.hoehe !== clip.hoehe)
      ? tx("clip.eingepasst", { w: plan.breite, h: plan.hoehe })
      : "";
  const ton = tx(clip.ton ? "clip.mitTon" : "clip.ohneTon");
  const zeile = zahl(clip.dauer, 1) + " s · " + clip.breite + "×" + clip.hoehe + ton + eingepasst;
  const dateiname = String(clip.pfad).split(/[\\/]/).pop();
  return (
    `<div class="clip${an ? " ist-an" : ""}"><h3>${name}</h3>` +
    `<label class="schalter"><input type="checkbox" data-clip="${art}"${an ? " checked" : ""}` +
    `${hdrOhneSdr(job) ? " disabled" : ""}>${esc(tx(art === "intro" ? "clip.vorn" : "clip.hinten"))}</label>` +
    `<p class="clipname" title="${esc(clip.pfad)}">${esc(dateiname)}</p><p class="klein">${esc(zeile)}</p>` +
    `<button type="button" class="link" data-tun="clip-${art}">${esc(tx("clip.andere"))}</button></div>`
  );
}

// Chooses a clip file, reads it, remembers it and switches it on for the job. The toast says so
// only when the job took it (a running job refuses the change).
async function clipWaehlen(job, art) {
  if (!huelle.dialog) return;
  const name = CLIP_NAMEN[art];
  try {
    const pfad = await huelle.dialog.oeffnen({
      titel: tx("clip.dialog", { name }),
      mehrere: false,
      filter: [{ name: tx("videos"), endungen: VIDEO_ENDUNGEN }],
    });
    if (!pfad) return;
    const clip = await rufe("clip_lesen", { pfad });
    clipMerken(art, clip);
    if (!S.jobs.includes(job)) return;
    if (aendern(job, (e) => (e[art] = clip), "bild")) meldung(tx("clip.gemerkt", { name }));
    else zeichneHauptWennAktiv(job);
  } catch (f) {
    meldung(fehlerText(f), true);
  }
}

// Switches a clip off, or on from its remembered file, read again so that the job gets the file
// as it is now. A file that is gone switches the clip off and stays remembered.
export async function clipSchalten(job, art, an) {
  if (!an) {
    aendern(job, (e) => (e[art] = null), "bild");
    return;
  }
  const gemerkt = gespeicherteClips()[art];
  if (!istObjekt(gemerkt)) return;
  let clip;
  try {
    clip = await rufe("clip_lesen", { pfad: gemerkt.pfad });
  } catch {
    if (!S.jobs.includes(job)) return;
    if (job.e[art]) aendern(job, (e) => (e[art] = null), "bild");
    meldung(tx("clip.weg", { name: CLIP_NAMEN[art], p: gemerkt.pfad }), true);
    zeichneHauptWennAktiv(job);
    return;
  }
  clipMerken(art, clip);
  if (S.jobs.includes(job)) aendern(job, (e) => (e[art] = clip), "bild");
}

export const CLIP_TATEN = {
  "clip-intro": { mitJob: true, tun: (job) => clipWaehlen(job, "intro") },
  "clip-outro": { mitJob: true, tun: (job) => clipWaehlen(job, "outro") },
};
export const CLIP_AENDERUNGEN = [
  { attr: "clip", tun: (el, job) => clipSchalten(job, el.dataset.clip, el.checked) },
];

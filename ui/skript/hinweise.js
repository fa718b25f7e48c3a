// The hints under the selected job, each with its one-click fix, and the estimate's curve.

import { aendern, gpuFuer } from "./einstellungen.js";
import { esc, groesse, zahl } from "./format.js";
import { tx } from "./sprache.js";
import { gewaehlt } from "./ton.js";
import { kann } from "./zustand.js";

// The hints that apply to the job, in order: {text (markup), tun, knopf, rot}.
function hinweisListe(job) {
  const { info, e } = job;
  const liste = [];
  const hoehe = job.plan?.hoehe || info.hoehe;
  if (hoehe > 1080)
    liste.push({ text: tx("hw.bunny", { h: hoehe }), tun: "auf1080", knopf: "hw.auf1080" });
  const spuren = gewaehlt(job).length;
  if (spuren > 1 && !e.ton.mischen)
    liste.push({ text: tx("hw.spuren", { n: spuren }), tun: "mischen", knopf: "hw.mischen" });
  if (info.hdr && !e.hdrZuSdr) {
    liste.push({ text: tx("hw.hdr"), tun: "sdr", knopf: "hw.sdr" });
    if (e.codec === "h264" || (e.geraet === "gpu" && kann().nvenc10bit !== true))
      liste.push({ text: tx("hw.hdr10"), tun: "sdr", knopf: "hw.sdr", rot: true });
  }
  if (info.interlaced && e.entflechten !== false) liste.push({ text: tx("hw.zeilen") });
  if (info.vfr) liste.push({ text: tx("hw.vfr") });
  const kopie = kopieHinweis(job);
  if (kopie) liste.push(kopie);
  if (e.geraet === "gpu" && !gpuFuer(e.codec))
    liste.push({
      text: tx("hw.gpu", { c: e.codec.toUpperCase() }),
      tun: "cpu",
      knopf: "hw.cpu",
      rot: true,
    });
  if (e.qualitaet.art === "ziel" && kann().vmaf !== true)
    liste.push({ text: tx("hw.vmaf"), rot: true });
  return liste;
}

// Whether the picture is copied, should be copied, or hardly gains from a new encode.
function kopieHinweis(job) {
  const { info, e, ergebnis } = job;
  if (e.bildKopieren) {
    const auto = job.autoKopie ? tx("hw.kopieAuto") : "";
    return { text: tx("hw.kopie", { auto }), tun: "neukodieren", knopf: "hw.neukodieren" };
  }
  if (ergebnis?.lohntNicht) {
    const werte = { neu: groesse(ergebnis.bytes), alt: groesse(ergebnis.quelleBytes) };
    return { text: tx("hw.lohntNicht", werte), tun: "kopieren", knopf: "hw.jetztKopieren" };
  }
  const grenze = { av1: 6000, hevc: 4000 }[info.vcodec];
  if (grenze && info.videoKbps > 0 && info.videoKbps < grenze) {
    const werte = { c: info.vcodec.toUpperCase(), m: zahl(info.videoKbps / 1000) };
    return { text: tx("hw.sparsam", werte), tun: "kopieren", knopf: "hw.kopieren" };
  }
  return null;
}

export function hinweise(job) {
  if (!job.info) return "";
  return hinweisListe(job)
    .map(
      (h) =>
        `<div class="hinweis${h.rot ? " ist-rot" : ""}"><p>${h.text}</p>` +
        (h.tun
          ? `<button type="button" class="knopf klein" data-tun="${h.tun}">${esc(tx(h.knopf))}</button>`
          : "") +
        `</div>`,
    )
    .join("");
}

// The fixes the hints offer, each one change of the settings.
export const HINWEIS_TATEN = {
  auf1080: { mitJob: true, tun: (job) => aendern(job, (e) => (e.hoeheMax = 1080), "bild") },
  mischen: { mitJob: true, tun: (job) => aendern(job, (e) => (e.ton.mischen = true), "ton") },
  sdr: { mitJob: true, tun: (job) => aendern(job, (e) => (e.hdrZuSdr = true), "bild") },
  cpu: { mitJob: true, tun: (job) => aendern(job, (e) => (e.geraet = "cpu"), "bild") },
  kopieren: { mitJob: true, tun: (job) => aendern(job, (e) => (e.bildKopieren = true), "bild") },
  neukodieren: { mitJob: true, tun: neuKodieren },
};

// The user wants a new encode after all: from now on the program never copies by itself.
export function neuKodieren(job) {
  if (!aendern(job, (e) => (e.bildKopieren = false), "bild")) return;
  job.autoKopie = false;
  job.keineAutoKopie = true;
}

// Size against score of the measured points with a score, or a sentence when there is none.
export function kurve(job) {
  const r = job.ergebnis;
  const punkte = (r.punkte ?? []).filter((p) => p.vmaf > 0);
  if (punkte.length === 0) return `<p>${esc(tx("kurve.wenig", { n: r.proben, q: r.q }))}</p>`;
  const text = tx("kurve.text", { n: r.proben, q: r.q, v: zahl(r.vmaf), m: zahl(r.vmafMin) });
  return `${kurvenBild(r, punkte)}<p class="klein">${esc(text)}</p>`;
}

// A range from `a` to `b` as a function of 0..1; a range of 0 counts as 1.
function lage(a, b) {
  return (x) => (b === a ? 0.5 : (x - a) / (b - a));
}

function kurvenBild(r, punkte) {
  const bytes = punkte.map((p) => p.bytes);
  const werte = punkte.map((p) => p.vmaf);
  const mitZiel = r.ziel > 0;
  const unten = Math.min(...werte, ...(mitZiel ? [r.ziel - 2] : []));
  const oben = Math.max(...werte, ...(mitZiel ? [r.ziel + 1] : []));
  const t = lage(Math.min(...bytes), Math.max(...bytes));
  const spanne = oben - unten || 1;
  const x = (b) => 60 + t(b) * 400;
  const y = (v) => 24 + (1 - (v - unten) / spanne) * 94;
  let svg = "";
  if (mitZiel) {
    const zy = y(r.ziel).toFixed(1);
    svg +=
      `<line x1="56" x2="550" y1="${zy}" y2="${zy}" class="ziellinie"/>` +
      `<text x="4" y="${zy}" class="zielname">${esc(tx("kurve.ziel", { z: zahl(r.ziel) }))}</text>`;
  }
  for (const p of punkte) {
    const gewaehlterPunkt = p.q === r.q;
    const farbe = gewaehlterPunkt ? "var(--bronze)" : p.ok ? "var(--moos)" : "var(--chili)";
    const px = x(p.bytes).toFixed(1);
    const py = y(p.vmaf).toFixed(1);
    svg +=
      `<circle cx="${px}" cy="${py}" r="${gewaehlterPunkt ? 6 : 4}" fill="${farbe}"/>` +
      `<text x="${(x(p.bytes) + 8).toFixed(1)}" y="${(y(p.vmaf) - 6).toFixed(1)}">` +
      `${esc(p.q + " · " + groesse(p.bytes))}</text>`;
  }
  svg +=
    `<text x="56" y="136">${esc(tx("kurve.kleiner"))}</text>` +
    `<text x="510" y="136">${esc(tx("kurve.groesser"))}</text>`;
  return (
    `<svg class="kurve" viewBox="0 0 560 140" width="560" height="140" role="img"` +
    ` aria-label="${esc(tx("kurve.aria"))}">${svg}</svg>`
  );
}

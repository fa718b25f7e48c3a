// The bottom bar of the selected job: sizes before and after, the saving, the progress of a
// running search or encode, and its buttons.

import { laeuftJob } from "./einstellungen.js";
import { fokusHalten } from "./fokus.js";
import { dauerText, esc, groesse, zahl } from "./format.js";
import { tx } from "./sprache.js";
import { ersparnis, mitVorzeichen } from "./zeichnen.js";
import { S, aktiv } from "./zustand.js";

// The planned audio bitrate in kbit/s, the sum over the plan's audio outputs.
export function tonJetzt(job) {
  return (job.plan?.ton?.spuren ?? []).reduce((summe, [, kbps]) => summe + kbps, 0);
}

// The trimmed length in seconds.
export function spanne(job) {
  return Math.max(0, (job.e.ende ?? job.info.dauer) - (job.e.start ?? 0));
}

// The output size: the real one when finished, else extrapolated while encoding, else the
// estimate with the audio as planned now; null when nothing is known. Until the muxer has written
// its first bytes there is nothing to extrapolate from.
function nachherBytes(job) {
  if (job.status === "fertig" && job.fertig) return job.fertig.bytes;
  const f = job.status === "kodiert" ? job.fort : null;
  if (f?.anteil > 0.02 && f.bytes > 0) return f.bytes / f.anteil;
  const r = job.ergebnis;
  if (!r) return null;
  return r.bytes + Math.round((((tonJetzt(job) - r.tonKbps) * 1000) / 8) * spanne(job));
}

function leisteWerte(job) {
  const vorher = job.info.groesse;
  const nachher = nachherBytes(job);
  const s = nachher === null ? null : ersparnis(nachher, vorher);
  const figur =
    s === null
      ? `<span class="ersparnis pixel ist-leer" aria-label="${esc(tx("le.ersparnis"))}">–</span>`
      : `<span class="ersparnis pixel" aria-label="${esc(tx("le.ersparnis"))}">${mitVorzeichen(s)} %</span>`;
  const breite =
    nachher === null || !(vorher > 0) ? 0 : Math.max(0.6, Math.min(100, (nachher / vorher) * 100));
  const geschrieben =
    job.status === "kodiert" && job.fort && vorher > 0
      ? `<span class="geschrieben" style="width: ${((job.fort.bytes / vorher) * 100).toFixed(2)}%"></span>`
      : "";
  const nachherName = tx(job.status === "fertig" ? "le.nachher" : "le.nachherCa");
  return (
    figur +
    `<div class="balken-paar">` +
    `<div class="zeile"><span>${esc(tx("le.vorher"))}</span><span class="balken"><span style="width: 100%">` +
    `</span></span><b>${esc(groesse(vorher))}</b></div>` +
    `<div class="zeile"><span>${esc(nachherName)}</span><span class="balken">` +
    `<span style="width: ${breite}%"></span>${geschrieben}</span>` +
    `<b>${nachher === null ? "?" : esc(groesse(nachher))}</b></div>` +
    `<p class="detail">${leisteDetail(job)}</p></div>`
  );
}

// The detail line, by the first case that applies (markup).
function leisteDetail(job) {
  const f = job.fort;
  if (job.status === "kodiert" && f) {
    const teile = [
      tx("le.kodiert", { p: Math.floor(f.anteil * 100) }),
      esc(tx("le.bisher", { g: groesse(f.bytes) })),
    ];
    if (f.tempo) teile.push(esc(tx("le.tempo", { x: zahl(f.tempo) })));
    teile.push(f.restSek != null ? esc(tx("le.noch", { d: dauerText(f.restSek) })) : "…");
    return teile.join(" · ");
  }
  if (job.status === "sucht") {
    const schritt = job.stand?.schritt || tx("le.startet");
    return `<b>${esc(schritt)}</b> · ${Math.round((job.stand?.anteil ?? 0) * 100)} %`;
  }
  const r = job.ergebnis;
  if (r) return schaetzungsDetail(job, r);
  if (job.status === "fertig") return esc(tx("le.gespeichert"));
  return esc(tx(job.e.qualitaet.art === "fest" ? "le.fest" : "le.keine"));
}

// A fixed value has no target: its score then names none.
function schaetzungsDetail(job, r) {
  const teile = [];
  if (r.vmaf > 0)
    teile.push(
      r.ziel > 0
        ? tx("le.vmaf", { v: zahl(r.vmaf), z: zahl(r.ziel) })
        : `VMAF <b>${zahl(r.vmaf)}</b>`,
    );
  teile.push(esc(tx("le.raten", { b: zahl(r.videoKbps / 1000), t: tonJetzt(job) })));
  if (r.dauerSek > 0) teile.push(esc(tx("le.dauer", { d: dauerText(r.dauerSek) })));
  let text = teile.join(" · ");
  if (r.zielVerfehlt) text += ` <span class="verfehlt">${esc(tx("le.verfehlt"))}</span>`;
  return text;
}

function leisteKnoepfe(job) {
  const knopf = (tun, klasse, text, aus) =>
    `<button type="button" class="knopf ${klasse}" data-tun="${tun}"${aus ? " disabled" : ""}>${esc(tx(text))}</button>`;
  if (laeuftJob(job)) return knopf("abbrechen", "rot", "le.abbrechen");
  if (job.status === "fertig") return knopf("zeigen", "", "erg.zeigen");
  return (
    knopf("probe", "", "le.probe", S.laeuft) + knopf("kodieren", "haupt", "le.kodieren", S.laeuft)
  );
}

// The display part is rebuilt every time; the buttons only when their markup changed, so that a
// button under the pointer survives the progress redraws. A focused button that is gone (Encode
// became Cancel) hands the focus to the new one.
export function zeichneLeiste() {
  const job = aktiv();
  const leiste = document.getElementById("leiste");
  leiste.hidden = !(job?.info && S.umg?.werkzeug);
  if (leiste.hidden) return;
  if (!leiste.querySelector(".leiste-werte"))
    leiste.innerHTML = `<div class="leiste-werte"></div><div class="leiste-knoepfe"></div>`;
  leiste.querySelector(".leiste-werte").innerHTML = leisteWerte(job);
  const knoepfe = leiste.querySelector(".leiste-knoepfe");
  const markup = leisteKnoepfe(job);
  if (knoepfe.dataset.markup !== markup) {
    fokusHalten(knoepfe, () => (knoepfe.innerHTML = markup), "button:enabled");
    knoepfe.dataset.markup = markup;
  }
}

// The setup panel shown while no tools are known, and the status button in the header.

import { esc, fehlerText, meldung } from "./format.js";
import { tx } from "./sprache.js";
import { zeichne } from "./zeichnen.js";
import { S, kann, rufe } from "./zustand.js";

// What `umgebung` answers when no folder holds both tools; the setup box says that already.
const NICHT_GEFUNDEN = ["ffmpeg nicht gefunden", "ffmpeg not found"];

// The setup box that stands in for everything else while there are no tools.
export function einrichten() {
  const fehler = S.umg.fehler && !NICHT_GEFUNDEN.includes(S.umg.fehler);
  return (
    `<div class="einrichten"><h1>${esc(tx("ein.titel"))}</h1>` +
    `<p>${tx("ein.text1")}</p><p>${esc(tx("ein.text2"))}</p>` +
    `<div class="ladebalken" hidden><span></span></div><p class="ladezeile" hidden></p>` +
    `<div class="knoepfe"><button type="button" class="knopf haupt" data-tun="ffmpeg"` +
    `${S.laedt ? " disabled" : ""}>${esc(tx("ein.laden"))}</button>` +
    `<button type="button" class="knopf" data-tun="neupruefen">` +
    `${esc(tx("ein.suchen"))}</button></div>` +
    (fehler ? `<p class="fehlertext">${esc(S.umg.fehler)}</p>` : "") +
    `<p class="klein">${tx("ein.selbst", { o: esc(S.umg.ordner) })}</p></div>`
  );
}

// The graphics card's name without the maker's words in front.
export function kartenName(name) {
  return String(name ?? "").replace(/^NVIDIA( GeForce)? /, "");
}

// The status button in the header: what the tools can do, as a coloured dot and a short text.
export function statusZeigen() {
  const knopf = document.getElementById("status");
  knopf.classList.remove("ist-ok", "ist-cpu", "ist-fehlt");
  delete knopf.dataset.t; // the text now says what the tools can do, in any language
  if (!S.umg?.werkzeug) {
    knopf.textContent = tx("status.fehlt");
    knopf.classList.add("ist-fehlt");
    return;
  }
  const k = kann();
  const codecs = [
    ["AV1", "av1Nvenc"],
    ["HEVC", "hevcNvenc"],
    ["H.264", "h264Nvenc"],
  ].filter(([, flag]) => k[flag] === true);
  if (codecs.length === 0) {
    knopf.textContent = tx("status.cpu");
    knopf.classList.add("ist-cpu");
    return;
  }
  const name = kartenName(k.grafikkarte) || "NVIDIA";
  knopf.textContent = [name, ...codecs.map(([c]) => c)].join(" · ");
  knopf.classList.add("ist-ok");
}

// A click on the status button: the tools' version and what they can do, as a toast.
export function werkzeugZeigen() {
  const werkzeug = S.umg?.werkzeug;
  if (!werkzeug) return;
  const k = kann();
  const jn = (flag) => tx(k[flag] === true ? "ja" : "nein");
  meldung(
    tx("status.info", {
      v: String(werkzeug.version ?? "").split("-")[0],
      a: jn("av1Nvenc"),
      h: jn("hevcNvenc"),
      x: jn("h264Nvenc"),
      b: jn("nvenc10bit"),
      m: jn("vmaf"),
      s: jn("svtav1"),
    }),
  );
}

// Searches and probes the tools (again with `neu`), then redraws the status and the page.
export async function umgebung(neu) {
  S.umg = await rufe("umgebung", { neu });
  statusZeigen();
  zeichne();
}

// The one-click download, then a fresh search. The button stays disabled while it runs, also when
// the panel is drawn anew meanwhile; a second download would write the same files.
export async function ffmpegLaden() {
  if (S.laedt) return;
  S.laedt = true;
  ladeknopfSperren(true);
  try {
    await rufe("ffmpeg_laden");
    await umgebung(true);
    if (S.umg.werkzeug) meldung(tx("ab.eingerichtet"));
  } catch (f) {
    meldung(fehlerText(f), true);
  } finally {
    S.laedt = false;
    ladeknopfSperren(false);
  }
}

function ladeknopfSperren(an) {
  const knopf = document.querySelector('#haupt [data-tun="ffmpeg"]');
  if (knopf) knopf.disabled = an;
}

export const EINRICHTEN_TATEN = {
  ffmpeg: { tun: () => ffmpegLaden() },
  neupruefen: { tun: () => umgebung(true).catch(() => {}) },
};

// Every number, size, time and error that the page shows goes through these helpers.

import { SPRACHE, tx } from "./sprache.js";

const ESC = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

// The text made safe for markup and attribute values; null or absent give the empty text.
export function esc(s) {
  return s == null ? "" : String(s).replace(/[&<>"']/g, (z) => ESC[z]);
}

// x in the page language's number form with at most `st` decimals (1 when not given) and at
// least `st` (0 when not given).
export function zahl(x, st) {
  const form = new Intl.NumberFormat(SPRACHE === "de" ? "de-DE" : "en-US", {
    minimumFractionDigits: st ?? 0,
    maximumFractionDigits: st ?? 1,
  });
  return form.format(x);
}

// Bytes in 1000-based units; "–" when there is no number.
export function groesse(b) {
  if (typeof b !== "number" || Number.isNaN(b)) return "–";
  if (b >= 1e11) return zahl(b / 1e9, 0) + " GB";
  if (b >= 1e9) return zahl(b / 1e9, 1) + " GB";
  if (b >= 1e6) return zahl(b / 1e6, 0) + " MB";
  return zahl(b / 1e3, 0) + " KB";
}

const zweistellig = (n) => String(n).padStart(2, "0");

// Seconds as m:ss, or h:mm:ss from one hour on.
export function zeit(s) {
  const ganz = Math.max(0, Math.round(Number(s) || 0));
  const h = Math.floor(ganz / 3600);
  const m = Math.floor((ganz % 3600) / 60);
  const sek = zweistellig(ganz % 60);
  return h > 0 ? `${h}:${zweistellig(m)}:${sek}` : `${m}:${sek}`;
}

// A rough length: seconds, then minutes, then hours.
export function dauerText(s) {
  const ganz = Math.round(s);
  if (ganz < 90) return ganz + " s";
  if (ganz < 5400) return tx("dauer.min", { n: Math.round(ganz / 60) });
  return tx("dauer.std", { n: zahl(ganz / 3600, 1) });
}

// A typed time ("2:30", "1:02:03", "2,5") in seconds; null for an empty text, NaN for no time.
export function zeitLesen(t) {
  const text = String(t ?? "").trim();
  if (text === "") return null;
  const teile = text
    .replace(",", ".")
    .split(":")
    .map((teil) => (teil === "" ? 0 : Number(teil)));
  if (teile.some(Number.isNaN)) return NaN;
  return teile.reduce((summe, teil) => summe * 60 + teil, 0);
}

export function fehlerText(f) {
  return String(f?.message ?? f);
}

let meldungsUhr = null;

const TRENNER = " · ";

// The toast: one at a time, a new one replaces the old and gets its own full time. Each part of a
// line of parts is a box of its own, so that a line ends at a separator, not inside a name such as
// "SVT-AV1".
export function meldung(text, rot) {
  const el = document.getElementById("meldung");
  const teile = String(text).split(TRENNER);
  el.replaceChildren(
    ...teile.flatMap((teil, i) => {
      const span = document.createElement("span");
      span.className = "teil";
      span.textContent = teil;
      return i === 0 ? [span] : [TRENNER, span];
    }),
  );
  el.classList.toggle("rot", !!rot);
  el.classList.add("da");
  clearTimeout(meldungsUhr);
  meldungsUhr = setTimeout(() => el.classList.remove("da"), rot ? 7000 : 3500);
}

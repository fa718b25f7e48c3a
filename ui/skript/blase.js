// The help bubble behind the "?" buttons.

import { esc } from "./format.js";
import { HILFE, tx } from "./sprache.js";

// The "?" button beside a setting, opening the help entry `schluessel`.
export function info(schluessel) {
  const titel = HILFE[schluessel]?.[0] ?? schluessel;
  return (
    `<button type="button" class="info" data-hilfe="${esc(schluessel)}" aria-expanded="false"` +
    ` aria-label="${esc(tx("info.aria", { x: titel }))}">?</button>`
  );
}

let blasenKnopf = null;

export function blaseSchliessen() {
  const blase = document.getElementById("blase");
  blase.hidden = true;
  blasenKnopf?.setAttribute("aria-expanded", "false");
  blasenKnopf = null;
}

// Opens the bubble beside `knopf`, or closes it when it is open there already.
export function blaseUmschalten(knopf) {
  if (blasenKnopf === knopf) {
    blaseSchliessen();
    return;
  }
  blaseSchliessen();
  const [titel, was, wann] = HILFE[knopf.dataset.hilfe] ?? [knopf.dataset.hilfe, "", ""];
  const blase = document.getElementById("blase");
  blase.innerHTML = `<b>${esc(titel)}</b><p>${esc(was)}</p><p class="wann">${esc(wann)}</p>`;
  blase.hidden = false;
  blasePlatzieren(blase, knopf.getBoundingClientRect());
  knopf.setAttribute("aria-expanded", "true");
  blasenKnopf = knopf;
}

// Left edge at the button's less 20 pixels, kept 12 pixels inside the window; below the button,
// or above it when it would reach past the window's bottom.
function blasePlatzieren(blase, knopf) {
  const { width: breite, height: hoehe } = blase.getBoundingClientRect();
  const links = Math.max(12, Math.min(knopf.left - 20, innerWidth - breite - 12));
  let oben = knopf.bottom + 8;
  if (oben + hoehe > innerHeight) oben = knopf.top - 8 - hoehe;
  blase.style.left = links + "px";
  blase.style.top = oben + "px";
}

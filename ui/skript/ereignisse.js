// The core's events and the shell's: progress of a job's runs, the download, drops and the
// window's close request.

import { groesse } from "./format.js";
import { zeichneLeiste } from "./leiste.js";
import { EREIGNIS, TON_ENDUNG, VORSCHAU_ENDUNG } from "./protokoll.js";
import { ablegen } from "./schlange.js";
import { tx } from "./sprache.js";
import { balkenHtml, fortschrittsAnteil, zeichneListe, zustandHtml } from "./zeichnen.js";
import { S } from "./zustand.js";

// The four job events find their job by the payload's id: the job's own, with its ending for its
// preview and its loudness measurement. A payload whose job is gone is ignored.
const JOB_EREIGNISSE = {
  [EREIGNIS.suche]: {
    endung: "",
    tun: (job, p) => ((job.stand = p.stand), fortschrittZeichnen(job)),
  },
  [EREIGNIS.fortschritt]: {
    endung: "",
    tun: (job, p) => ((job.fort = p.f), fortschrittZeichnen(job)),
  },
  [EREIGNIS.vorschau]: { endung: VORSCHAU_ENDUNG, tun: (job, p) => vorschauAnteil(job, p.f) },
  [EREIGNIS.tonmessung]: { endung: TON_ENDUNG, tun: (job, p) => tonAnteil(job, p.f) },
};

// Progress changes the job's queue line in place and, for the selected job, the bottom bar; the
// main area stays as it is.
export function fortschrittZeichnen(job) {
  const eintrag = document.querySelector(`#liste [data-job="${CSS.escape(job.id)}"]`);
  if (eintrag) eintragAuffrischen(eintrag, job);
  else zeichneListe();
  if (job.id === S.aktiv) zeichneLeiste();
}

function eintragAuffrischen(eintrag, job) {
  eintrag.querySelector(".job-status").innerHTML = zustandHtml(job);
  const anteil = fortschrittsAnteil(job);
  let balken = eintrag.querySelector(".balken");
  if (anteil > 0 && !balken) {
    eintrag.querySelector(".job-text").insertAdjacentHTML("afterend", balkenHtml(0));
    balken = eintrag.querySelector(".balken");
  }
  if (balken) balken.firstElementChild.style.width = (anteil * 100).toFixed(1) + "%";
}

// A share shown in place as whole per cent, in the element marked `attr` of the selected job.
function anteilZeigen(job, attr, anteil) {
  const el = job.id === S.aktiv ? document.querySelector(`[${attr}]`) : null;
  if (el) el.textContent = Math.round(anteil * 100) + " %";
}

function vorschauAnteil(job, f) {
  if (!job.vs) return;
  job.vs.anteil = Math.min(1, f.anteil);
  anteilZeigen(job, "data-vsanteil", job.vs.anteil);
}

function tonAnteil(job, f) {
  job.tonAnteil = Math.min(1, f.anteil);
  anteilZeigen(job, "data-tonanteil", job.tonAnteil);
}

// The download's progress in the setup box, once that box is on the page.
function ladestandZeigen({ bytes, gesamt, schritt }) {
  const balken = document.querySelector(".einrichten .ladebalken");
  const zeile = document.querySelector(".einrichten .ladezeile");
  if (!balken || !zeile) return;
  balken.hidden = zeile.hidden = false;
  balken.firstElementChild.style.width = (gesamt ? (bytes / gesamt) * 100 : 50) + "%";
  if (schritt === "packt aus") zeile.textContent = tx("ab.packt");
  else if (gesamt) zeile.textContent = tx("ab.ladeVon", { g: groesse(bytes), t: groesse(gesamt) });
  else zeile.textContent = tx("ab.lade", { g: groesse(bytes) });
}

export function ereignisseAnmelden() {
  for (const [name, { endung, tun }] of Object.entries(JOB_EREIGNISSE)) {
    huelle.listen(name, (p) => {
      const job = S.jobs.find((j) => j.id + endung === p?.id);
      if (job) tun(job, p);
    });
  }
  huelle.listen(EREIGNIS.laden, ladestandZeigen);
}

// While a search or an encode runs, closing the window asks first; Cancel keeps it open.
async function schliessenPruefen(anfrage) {
  if (!S.laeuft || !huelle.dialog) return;
  if (!(await huelle.dialog.frage(tx("ab.schliessen")))) anfrage.abhalten();
}

// Drops and the close request come from the shell's window; without it the page runs without
// them.
export function fensterAnmelden() {
  try {
    huelle.fenster.beimAblegen(ablegen);
    huelle.fenster.beimSchliessen(schliessenPruefen);
  } catch {
    // no window services here
  }
}

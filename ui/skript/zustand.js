// The page's state: the queue, the view and what runs. One object for the whole page.

import { standard } from "./einstellungen.js";

export const S = {
  umg: null, // the last reply of `umgebung`
  modus: "einfach", // "einfach" or "profi"
  jobs: [], // the queue, `Auftrag` records in the order of adding
  aktiv: null, // id of the job in the main area
  laeuft: false, // a quality search or an encode runs
  stopp: false, // a running batch stops after the current job
  rueckgaengig: null, // undo of the last apply-to-all
  laedt: false, // the ffmpeg download runs
};

// The way to the native core. Every command of the page goes through `kernruf.rufe`, so that a
// test can put a recorder in front of it and sees each call as the page makes it.
export const kernruf = {
  rufe: (name, args) => huelle.invoke(name, args ?? {}),
};

// The native core's command `name` with `args`; rejects with the error text.
export function rufe(name, args) {
  return kernruf.rufe(name, args);
}

export function aktiv() {
  return S.jobs.find((j) => j.id === S.aktiv);
}

// What the tools can do; without tools every capability counts as absent.
export function kann() {
  return S.umg?.werkzeug?.kann ?? {};
}

export function jobVon(id) {
  return S.jobs.find((j) => j.id === id);
}

let jobZaehler = 0;

// A new job record for the video at `pfad`, with the settings of a new job.
export function neuerAuftrag(pfad) {
  const { e, stufe } = standard();
  return {
    id: "j" + Date.now().toString(36) + jobZaehler++,
    pfad,
    name: pfad.split("/").pop(),
    e,
    stufe,
    status: "analyse",
    bilder: [],
    info: null,
    plan: null,
    ergebnis: null,
    fertig: null,
    fehler: null,
  };
}

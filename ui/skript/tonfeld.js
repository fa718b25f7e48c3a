// The audio panel: the tracks, their roles and gains, the report and the loudness curves.

function tonAbschnitt(job) {
  return "";
}

function zeichneTonKurven(job) {}

// Actions, inputs and changes of the audio panel, merged into the handler tables.
const TON_TATEN = {};
const TON_EINGABEN = [];
const TON_AENDERUNGEN = [];

// The preview: the stretch on a timeline of still frames, its render, and the player that
// compares it with the source.

function vorschauAbschnitt(job) {
  return "";
}

// Puts the player element back into its place after a redraw of the main area.
function spielerEinsetzen() {}

function zeichneVsBilder(job) {}

const SPIELER_TATEN = {};
const SPIELER_EINGABEN = [];
const SPIELER_AENDERUNGEN = [];

// Intro and outro clips: remembered once, switched on per job.

function clipsAbschnitt(job) {
  return "";
}

const CLIP_TATEN = {};
const CLIP_AENDERUNGEN = [];

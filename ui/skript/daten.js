// The fixed lists the page draws from. Their names and descriptions come from the text table.

// What a video shows, in the order of the cards; `muster` is the card's small CSS picture.
const SZENARIEN = [
  { id: "ruhig", muster: "m-ruhig" },
  { id: "retro", muster: "m-retro" },
  { id: "normal", muster: "m-normal" },
  { id: "action", muster: "m-action" },
  { id: "kamera", muster: "m-kamera" },
];

// The quality levels, each a VMAF target.
const STUFEN = [
  { id: "sparsam", vmaf: 93 },
  { id: "ausgewogen", vmaf: 95, empfohlen: true },
  { id: "makellos", vmaf: 96.5 },
  { id: "archiv", vmaf: 98 },
];
const Q_VON_STUFE = Object.fromEntries(STUFEN.map((s) => [s.id, s.vmaf]));

// The endings the file dialog offers and a drop accepts, compared in lower case.
const VIDEO_ENDUNGEN = [
  "mp4", "mkv", "mov", "avi", "webm", "m4v", "flv", "ts", "mts", "m2ts", "wmv", "mpg", "mpeg",
  "vob", "3gp",
];

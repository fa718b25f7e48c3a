// The fixed lists the page draws from. Their names and descriptions come from the text table.

// What a video shows, in the order of the cards; `muster` is the card's small CSS picture. The
// encoder values an empty setting follows (keyframe interval in seconds, lookahead in frames, AQ
// strength) are the ones the encode uses.
export const SZENARIEN = [
  { id: "ruhig", muster: "m-ruhig", keyint: 10, lookahead: 32, aq: 6 },
  { id: "retro", muster: "m-retro", keyint: 8, lookahead: 32, aq: 4 },
  { id: "normal", muster: "m-normal", keyint: 5, lookahead: 32, aq: 8 },
  { id: "action", muster: "m-action", keyint: 5, lookahead: 48, aq: 8 },
  { id: "kamera", muster: "m-kamera", keyint: 4, lookahead: 32, aq: 10 },
];

// The quality levels, each a VMAF target.
export const STUFEN = [
  { id: "sparsam", vmaf: 93 },
  { id: "ausgewogen", vmaf: 95, empfohlen: true },
  { id: "makellos", vmaf: 96.5 },
  { id: "archiv", vmaf: 98 },
];
export const Q_VON_STUFE = Object.fromEntries(STUFEN.map((s) => [s.id, s.vmaf]));

// The endings the file dialog offers and a drop accepts, compared in lower case.
export const VIDEO_ENDUNGEN = [
  "mp4",
  "mkv",
  "mov",
  "avi",
  "webm",
  "m4v",
  "flv",
  "ts",
  "mts",
  "m2ts",
  "wmv",
  "mpg",
  "mpeg",
  "vob",
  "3gp",
];

#!/usr/bin/env node
// What the core adds to an encode: one generated clip encoded through `kodieren` of the test host
// and with bare ffmpeg on the same argument list (the one planen shows), alternating, several
// times; prints the median wall times and their ratio.
//
//   node scripts/benchmark_kodieren.mjs [runs] [path of zarvik-pruefstand]
//
// Defaults: 7 runs each, build/programm/app/zarvik-pruefstand (./scripts/starten.sh builds it).

import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { bar_laufen, erzeugen, pruefstand_starten, vergleichen } from "./benchmark_hilfen.mjs";

const runden = Number(process.argv[2] ?? 7);
const programm = resolve(process.argv[3] ?? "build/programm/app/zarvik-pruefstand");
const ordner = mkdtempSync(join(tmpdir(), "zarvik-benchmark-"));
const quelle = join(ordner, "quelle.mkv");
const ziel = join(ordner, "aus");
mkdirSync(ziel);

function fehlschlag(text) {
  console.error(text);
  rmSync(ordner, { recursive: true, force: true });
  process.exit(1);
}

erzeugen(
  [
    "-f",
    "lavfi",
    "-i",
    "testsrc2=size=1280x720:rate=30:duration=10",
    "-f",
    "lavfi",
    "-i",
    "sine=frequency=440:sample_rate=48000:duration=10",
    "-c:v",
    "libx264",
    "-preset",
    "ultrafast",
    "-pix_fmt",
    "yuv420p",
    "-c:a",
    "aac",
    quelle,
  ],
  fehlschlag,
);

const { rufen, beenden } = await pruefstand_starten(programm, ordner, fehlschlag);

// planen's display line back into arguments: only arguments with a blank are quoted.
function argumente_von(befehl) {
  const liste = [...befehl.matchAll(/"([^"]*)"|(\S+)/g)].map((t) => t[1] ?? t[2]);
  return liste.slice(1);
}

const umgebung = await rufen("umgebung", { neu: false });
if (!umgebung.werkzeug) fehlschlag(`no ffmpeg: ${umgebung.fehler}`);
const info = await rufen("analysieren", { pfad: quelle });
const e = {
  codec: "h264",
  geraet: "cpu",
  szenario: "normal",
  qualitaet: { art: "fest", wert: 23 },
  hoeheMax: null,
  fpsMax: null,
  zehnBit: false,
  gruendlichkeit: 4,
  keyintSek: null,
  lookahead: null,
  aqStaerke: null,
  hdrZuSdr: false,
  entflechten: null,
  ton: { modus: "aac", kbps: 128, spuren: [], mischen: false },
  start: null,
  ende: null,
  behaelter: "mp4",
  untertitel: false,
  ordner: ziel,
  zusatz: "",
};
const plan = await rufen("planen", { info, e });
const argv = argumente_von(plan.befehl);
const bar_ziel = join(ordner, "bar.mp4");
argv[argv.length - 1] = bar_ziel;

await vergleichen(
  runden,
  "kodieren",
  {
    kern: async (runde) =>
      rmSync((await rufen("kodieren", { id: `b${runde}`, info, e, q: 23 })).pfad),
    ffmpeg: async () => {
      await bar_laufen(argv, fehlschlag);
      rmSync(bar_ziel);
    },
  },
  1.02,
);
await beenden();
rmSync(ordner, { recursive: true, force: true });

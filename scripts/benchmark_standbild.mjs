#!/usr/bin/env node
// Still frames beside each other: the ten thumbnails of a preview's timeline, taken from a
// generated 10-minute 1080p clip as ten concurrent `standbild` calls of the test host and as ten
// bare ffmpeg runs of the same arguments one after the other, alternating, several rounds;
// prints the median wall times and their ratio.
//
//   node scripts/benchmark_standbild.mjs [rounds] [path of zarvik-pruefstand]
//
// Defaults: 5 rounds, build/programm/app/zarvik-pruefstand (./scripts/starten.sh builds it).

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { bar_laufen, erzeugen, pruefstand_starten, vergleichen } from "./benchmark_hilfen.mjs";

const runden = Number(process.argv[2] ?? 5);
const programm = resolve(process.argv[3] ?? "build/programm/app/zarvik-pruefstand");
const ordner = mkdtempSync(join(tmpdir(), "zarvik-benchmark-"));
const quelle = join(ordner, "quelle.mkv");
const laenge = 600;
const breite = 192;
const stellen = Array.from({ length: 10 }, (_, i) => (laenge * (i + 0.5)) / 10);

function fehlschlag(text) {
  console.error(text);
  rmSync(ordner, { recursive: true, force: true });
  process.exit(1);
}

console.log("making a 10-minute 1080p clip …");
erzeugen(
  [
    "-f",
    "lavfi",
    "-i",
    `testsrc2=size=1920x1080:rate=25:duration=${laenge}`,
    "-c:v",
    "libx264",
    "-preset",
    "ultrafast",
    "-g",
    "250",
    "-pix_fmt",
    "yuv420p",
    quelle,
  ],
  fehlschlag,
);

const { rufen, beenden } = await pruefstand_starten(programm, ordner, fehlschlag);
const umgebung = await rufen("umgebung", { neu: false });
if (!umgebung.werkzeug) fehlschlag(`no ffmpeg: ${umgebung.fehler}`);

// The arguments the core gives ffmpeg for one frame.
function argumente(sek) {
  return [
    "-hide_banner",
    "-loglevel",
    "error",
    "-ss",
    sek.toFixed(2),
    "-i",
    quelle,
    "-frames:v",
    "1",
    "-vf",
    `scale=${breite}:-2:flags=bicubic`,
    "-f",
    "image2pipe",
    "-c:v",
    "mjpeg",
    "-q:v",
    "4",
    "-",
  ];
}

await vergleichen(
  runden,
  "standbild, ten at once",
  {
    kern: async () => {
      const bilder = await Promise.all(
        stellen.map((sek) => rufen("standbild", { pfad: quelle, sek, breite })),
      );
      if (!bilder.every((b) => b.startsWith("data:image/jpeg;base64,"))) fehlschlag("not a frame");
    },
    ffmpeg: async () => {
      for (const sek of stellen) await bar_laufen(argumente(sek), fehlschlag);
    },
  },
  0.5,
);

await beenden();
rmSync(ordner, { recursive: true, force: true });

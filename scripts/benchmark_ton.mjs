#!/usr/bin/env node
// What the core adds to a loudness measurement: a generated 10-minute video with three audio
// tracks measured through `ton_messen` of the test host and by one bare ffmpeg pass of the
// EBU R128 meter over the same tracks, alternating, several times; prints the median wall times
// and their ratio.
//
//   node scripts/benchmark_ton.mjs [runs] [path of zarvik-pruefstand]
//
// Defaults: 5 runs each, build/programm/app/zarvik-pruefstand (./scripts/starten.sh builds it).

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import {
  bar_laufen,
  erzeugen,
  pruefstand_starten,
  rufer,
  vergleichen,
} from "./benchmark_hilfen.mjs";

const runden = Number(process.argv[2] ?? 5);
const programm = resolve(process.argv[3] ?? "build/programm/app/zarvik-pruefstand");
const ordner = mkdtempSync(join(tmpdir(), "zarvik-benchmark-"));
const quelle = join(ordner, "quelle.mkv");
const sekunden = 600;

function fehlschlag(text) {
  console.error(text);
  rmSync(ordner, { recursive: true, force: true });
  process.exit(1);
}

// A voice-like tone with pauses, louder noise and silence beside a small picture.
erzeugen(
  [
    "-f",
    "lavfi",
    "-i",
    `testsrc2=size=320x240:rate=25:duration=${sekunden}`,
    "-f",
    "lavfi",
    "-i",
    `sine=frequency=440:sample_rate=48000:duration=${sekunden},volume=volume='lt(mod(t,4),3)':eval=frame`,
    "-f",
    "lavfi",
    "-i",
    `anoisesrc=color=pink:amplitude=0.8:sample_rate=48000:duration=${sekunden}`,
    "-f",
    "lavfi",
    "-i",
    "anullsrc=r=48000:cl=stereo",
    "-map",
    "0:v",
    "-map",
    "1:a",
    "-map",
    "2:a",
    "-map",
    "3:a",
    "-t",
    String(sekunden),
    "-c:v",
    "libx264",
    "-preset",
    "ultrafast",
    "-pix_fmt",
    "yuv420p",
    "-c:a",
    "aac",
    "-b:a",
    "128k",
    quelle,
  ],
  fehlschlag,
);

const { adresse, schluessel, beenden } = await pruefstand_starten(programm, ordner, fehlschlag);
const rufen = rufer(adresse, schluessel, fehlschlag);
const umgebung = await rufen("umgebung", { neu: false });
if (!umgebung.werkzeug) fehlschlag(`no ffmpeg: ${umgebung.fehler}`);
const info = await rufen("analysieren", { pfad: quelle });
if (info.ton.length !== 3) fehlschlag(`expected three audio tracks, found ${info.ton.length}`);

// The meter alone on every track, its values to the null muxer.
const graph = info.ton.map((t) => `[0:a:${t.nr}]ebur128=peak=sample[m${t.nr}]`).join(";");
const bar = [
  "-hide_banner",
  "-nostdin",
  "-y",
  "-nostats",
  "-vn",
  "-sn",
  "-dn",
  "-i",
  quelle,
  "-filter_complex",
  graph,
  ...info.ton.flatMap((t) => ["-map", `[m${t.nr}]`, "-f", "null", "-"]),
];

await vergleichen(
  runden,
  "ton_messen",
  {
    kern: (runde) => rufen("ton_messen", { id: `b${runde}-t`, info }),
    ffmpeg: () => bar_laufen(bar, fehlschlag),
  },
  1.1,
);
await beenden();
rmSync(ordner, { recursive: true, force: true });

#!/usr/bin/env node
// Still frames beside each other: the ten thumbnails of a preview's timeline, taken from a
// generated 10-minute 1080p clip as ten concurrent `standbild` calls of the test host and as ten
// bare ffmpeg runs of the same arguments one after the other, alternating, several rounds;
// prints the median wall times and their ratio.
//
//   node scripts/benchmark_standbild.mjs [rounds] [path of zarvik-pruefstand]
//
// Defaults: 5 rounds, build/programm/app/zarvik-pruefstand (./scripts/starten.sh builds it).

import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { median, pruefstand_starten, rufer } from "./benchmark_hilfen.mjs";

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
const gemacht = spawnSync("ffmpeg", [
  "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
  "-f", "lavfi", "-i", `testsrc2=size=1920x1080:rate=25:duration=${laenge}`,
  "-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-pix_fmt", "yuv420p", quelle,
]);
if (gemacht.status !== 0) fehlschlag(`the clip could not be made: ${gemacht.stderr}`);

const host = await pruefstand_starten(programm, ordner, fehlschlag);
const rufen = rufer(host, fehlschlag);
const umgebung = await rufen("umgebung", { neu: false });
if (!umgebung.werkzeug) fehlschlag(`no ffmpeg: ${umgebung.fehler}`);

// The arguments the core gives ffmpeg for one frame.
function argumente(sek) {
  return [
    "-hide_banner", "-loglevel", "error", "-ss", sek.toFixed(2), "-i", quelle, "-frames:v", "1",
    "-vf", `scale=${breite}:-2:flags=bicubic`, "-f", "image2pipe", "-c:v", "mjpeg", "-q:v", "4", "-",
  ];
}

// As the core runs it: stdin on /dev/null, nice +10, the frame read to its end.
function bar_lesen(sek) {
  return new Promise((fertig) => {
    const kind = spawn("nice", ["-n", "10", "ffmpeg", ...argumente(sek)], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    let bytes = 0;
    kind.stdout.on("data", (stueck) => (bytes += stueck.length));
    kind.on("close", () => (bytes > 0 ? fertig() : fehlschlag(`bare ffmpeg gave no frame at ${sek}`)));
  });
}

const zeiten = { standbild: [], ffmpeg: [] };
async function messen(wie) {
  const anfang = performance.now();
  if (wie === "standbild") {
    const bilder = await Promise.all(stellen.map((sek) => rufen("standbild", { pfad: quelle, sek, breite })));
    if (!bilder.every((b) => b.startsWith("data:image/jpeg;base64,"))) fehlschlag("not a frame");
  } else {
    for (const sek of stellen) await bar_lesen(sek);
  }
  return performance.now() - anfang;
}

await messen("standbild");  // warm-up of caches and page cache, not counted
await messen("ffmpeg");
for (let i = 0; i < runden; ++i) {
  // Each goes first every other round, so neither always runs on a warmer machine.
  const reihe = i % 2 === 0 ? ["standbild", "ffmpeg"] : ["ffmpeg", "standbild"];
  for (const wie of reihe) zeiten[wie].push(await messen(wie));
}

await host.beenden();
rmSync(ordner, { recursive: true, force: true });

const s = median(zeiten.standbild);
const b = median(zeiten.ffmpeg);
const sekunden = (liste) => liste.map((t) => (t / 1000).toFixed(2)).join(" ");
console.log(`rounds: ${runden}, ten frames each, alternating`);
console.log(`standbild, ten at once (s):     ${sekunden(zeiten.standbild)}`);
console.log(`bare ffmpeg, one after another (s): ${sekunden(zeiten.ffmpeg)}`);
console.log(`median standbild (test host): ${(s / 1000).toFixed(3)} s`);
console.log(`median bare ffmpeg:           ${(b / 1000).toFixed(3)} s`);
console.log(`ratio standbild / ffmpeg:     ${(s / b).toFixed(3)} (goal: at most 0.5)`);

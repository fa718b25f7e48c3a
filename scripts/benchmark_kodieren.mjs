#!/usr/bin/env node
// What the core adds to an encode: one generated clip encoded through `kodieren` of the test host
// and with bare ffmpeg on the same argument list (the one planen shows), alternating, several
// times; prints the median wall times and their ratio.
//
//   node scripts/benchmark_kodieren.mjs [runs] [path of zarvik-pruefstand]
//
// Defaults: 7 runs each, build/programm/app/zarvik-pruefstand (./scripts/starten.sh builds it).

import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { median, pruefstand_starten, rufer } from "./benchmark_hilfen.mjs";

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

const gemacht = spawnSync("ffmpeg", [
  "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
  "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=10",
  "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=10",
  "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", quelle,
]);
if (gemacht.status !== 0) fehlschlag(`the clip could not be made: ${gemacht.stderr}`);

const host = await pruefstand_starten(programm, ordner, fehlschlag);
const rufen = rufer(host, fehlschlag);

// planen's display line back into arguments: only arguments with a blank are quoted.
function argumente_von(befehl) {
  const liste = [...befehl.matchAll(/"([^"]*)"|(\S+)/g)].map((t) => t[1] ?? t[2]);
  return liste.slice(1);
}

// As the core runs ffmpeg: stdin on /dev/null, nice +10, both outputs read to their end.
function bar_kodieren(argv) {
  return new Promise((fertig) => {
    const kind = spawn("nice", ["-n", "10", "ffmpeg", ...argv], { stdio: ["ignore", "pipe", "pipe"] });
    kind.stdout.resume();
    kind.stderr.resume();
    kind.on("close", (code) => (code === 0 ? fertig() : fehlschlag(`bare ffmpeg exited with ${code}`)));
  });
}

const umgebung = await rufen("umgebung", { neu: false });
if (!umgebung.werkzeug) fehlschlag(`no ffmpeg: ${umgebung.fehler}`);
const info = await rufen("analysieren", { pfad: quelle });
const e = {
  codec: "h264", geraet: "cpu", szenario: "normal", qualitaet: { art: "fest", wert: 23 },
  hoeheMax: null, fpsMax: null, zehnBit: false, gruendlichkeit: 4, keyintSek: null,
  lookahead: null, aqStaerke: null, hdrZuSdr: false, entflechten: null,
  ton: { modus: "aac", kbps: 128, spuren: [], mischen: false }, start: null, ende: null,
  behaelter: "mp4", untertitel: false, ordner: ziel, zusatz: "",
};
const plan = await rufen("planen", { info, e });
const argv = argumente_von(plan.befehl);
const bar_ziel = join(ordner, "bar.mp4");
argv[argv.length - 1] = bar_ziel;

const zeiten = { kodieren: [], ffmpeg: [] };
async function messen(wie, i) {
  const anfang = performance.now();
  if (wie === "kodieren") {
    const aus = await rufen("kodieren", { id: `b${i}`, info, e, q: 23 });
    const dauer = performance.now() - anfang;
    rmSync(aus.pfad);
    return dauer;
  }
  await bar_kodieren(argv);
  const dauer = performance.now() - anfang;
  rmSync(bar_ziel);
  return dauer;
}

await messen("kodieren", "w");  // warm-up of caches and page cache, not counted
await messen("ffmpeg", "w");
for (let i = 0; i < runden; ++i) {
  // Each goes first every other round, so neither always runs on a warmer machine.
  const reihe = i % 2 === 0 ? ["kodieren", "ffmpeg"] : ["ffmpeg", "kodieren"];
  for (const wie of reihe) zeiten[wie].push(await messen(wie, i));
}

await host.beenden();
rmSync(ordner, { recursive: true, force: true });

const k = median(zeiten.kodieren);
const b = median(zeiten.ffmpeg);
const sekunden = (liste) => liste.map((t) => (t / 1000).toFixed(2)).join(" ");
console.log(`runs: ${runden} each, alternating`);
console.log(`kodieren (s): ${sekunden(zeiten.kodieren)}`);
console.log(`ffmpeg (s):   ${sekunden(zeiten.ffmpeg)}`);
console.log(`median kodieren (test host): ${(k / 1000).toFixed(3)} s`);
console.log(`median bare ffmpeg:          ${(b / 1000).toFixed(3)} s`);
console.log(`ratio kodieren / ffmpeg:     ${(k / b).toFixed(3)} (goal: at most 1.02)`);

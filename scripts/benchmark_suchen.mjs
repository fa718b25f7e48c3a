#!/usr/bin/env node
// How well the quality search predicts the encode: for generated sources of different difficulty,
// `suchen` through the test host (with the VMAF stand-in as its ffmpeg), then the full `kodieren`
// at the chosen value, then the VMAF of the whole result against the source. Prints per source
// and as medians: levels tested, predicted ÷ actual size, full-file VMAF − target, search time ÷
// encode time.
//
//   node scripts/benchmark_suchen.mjs [lang] [path of zarvik-pruefstand]
//
// Without "lang" the sources last one minute each (a few minutes in all); with it 2, 5 and 10
// minutes (the time goal is for the 10-minute source). Needs `npm ci` (the static ffmpeg with
// libvmaf) and the VMAF model in ../shared/vmaf. Default host: build/programm/app/zarvik-pruefstand.

import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, statSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";

import { median, pruefstand_starten } from "./benchmark_hilfen.mjs";

const lang = process.argv[2] === "lang";
const programm = resolve(process.argv[lang ? 3 : 2] ?? "build/programm/app/zarvik-pruefstand");
const projekt = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const ersatz = join(projekt, "tests/hilfen/ffmpeg-mit-vmaf");
const ordner = mkdtempSync(join(tmpdir(), "zarvik-benchmark-"));
const bin = join(ordner, "bin");
mkdirSync(bin);
symlinkSync(ersatz, join(bin, "ffmpeg"));
symlinkSync("/usr/bin/ffprobe", join(bin, "ffprobe"));

function fehlschlag(text) {
  console.error(text);
  rmSync(ordner, { recursive: true, force: true });
  process.exit(1);
}

// 640x360 at 30 fps, near lossless; each a different kind of difficulty.
const bild = "size=640x360:rate=30";
const quellen = [
  { name: "bewegt", dauer: lang ? 120 : 60, filter: `testsrc2=${bild}` },
  // Calm and noisy stretches of 20 s in turn: the samples must find both.
  {
    name: "wechselnd",
    dauer: lang ? 300 : 60,
    filter: `testsrc2=${bild},noise=alls=12:allf=t+u:enable='lt(mod(t\\,40)\\,20)'`,
  },
  { name: "fraktal", dauer: lang ? 600 : 60, filter: `sierpinski=${bild}:type=triangle` },
];
for (const q of quellen) {
  q.pfad = join(ordner, `${q.name}.mkv`);
  const gemacht = spawnSync("ffmpeg", [
    "-nostdin",
    "-hide_banner",
    "-loglevel",
    "error",
    "-y",
    "-f",
    "lavfi",
    "-i",
    q.filter,
    "-t",
    String(q.dauer),
    "-c:v",
    "libx264",
    "-preset",
    "veryfast",
    "-crf",
    "10",
    "-pix_fmt",
    "yuv420p",
    q.pfad,
  ]);
  if (gemacht.status !== 0) fehlschlag(`${q.name} could not be made: ${gemacht.stderr}`);
}

const { rufen, beenden } = await pruefstand_starten(programm, ordner, fehlschlag, {
  PATH: `${bin}:/usr/bin:/bin`,
});

// The whole result against the whole source, every frame. The frames are paired by their order,
// not their timestamps: an mp4 source and an mkv result may start or step differently in time, and
// a pairing off by one frame scores the result several points too low.
function vmaf_ganz(kodiert, quelle) {
  const f = "settb=1,setpts=N,format=yuv420p";
  const lauf = spawnSync(
    ersatz,
    [
      "-hide_banner",
      "-nostdin",
      "-loglevel",
      "info",
      "-i",
      kodiert,
      "-i",
      quelle,
      "-lavfi",
      `[0:v]${f}[a];[1:v]${f}[b];[a][b]libvmaf=model=version=vmaf_v0.6.1:n_threads=8`,
      "-f",
      "null",
      "-",
    ],
    { encoding: "utf8", maxBuffer: 1 << 28 },
  );
  const treffer = [...lauf.stderr.matchAll(/VMAF score:\s*([0-9.]+)/g)].pop();
  if (lauf.status !== 0 || !treffer)
    fehlschlag(`VMAF of ${kodiert} failed: ${lauf.stderr.slice(-500)}`);
  return Number(treffer[1]);
}

const umgebung = await rufen("umgebung", { neu: false });
if (!umgebung.werkzeug?.kann?.vmaf) fehlschlag(`no ffmpeg with VMAF: ${umgebung.fehler}`);
const ziel = 95;
const zeilen = [];
for (const q of quellen) {
  const info = await rufen("analysieren", { pfad: q.pfad });
  const e = {
    codec: "h264",
    geraet: "cpu",
    szenario: "normal",
    qualitaet: { art: "ziel", vmaf: ziel },
    hoeheMax: null,
    fpsMax: null,
    zehnBit: false,
    gruendlichkeit: 4,
    keyintSek: null,
    lookahead: null,
    aqStaerke: null,
    hdrZuSdr: false,
    entflechten: null,
    ton: { modus: "original", kbps: 128, spuren: [], mischen: false },
    start: null,
    ende: null,
    behaelter: "mkv",
    untertitel: false,
    ordner: join(ordner, "aus"),
    zusatz: "",
  };
  let anfang = performance.now();
  const s = await rufen("suchen", { id: `s-${q.name}`, info, e });
  const suchzeit = performance.now() - anfang;
  anfang = performance.now();
  const aus = await rufen("kodieren", { id: `k-${q.name}`, info, e, q: s.q });
  const kodierzeit = performance.now() - anfang;
  const vmaf = vmaf_ganz(aus.pfad, q.pfad);
  zeilen.push({
    name: q.name,
    dauer: q.dauer,
    q: s.q,
    stufen: s.punkte.length,
    groesse: s.bytes / statSync(aus.pfad).size,
    vmaf: vmaf - s.ziel,
    zeit: suchzeit / kodierzeit,
    verfehlt: s.zielVerfehlt,
  });
  rmSync(aus.pfad);
}

await beenden();
rmSync(ordner, { recursive: true, force: true });

const f = (x, n = 2) => x.toFixed(n).padStart(7);
console.log(`target VMAF ${ziel}, x264 at "gruendlichkeit" 4, 640x360 at 30 fps`);
console.log(
  "source        length  q   levels  size pred/actual  VMAF - target  search/encode time",
);
for (const z of zeilen) {
  console.log(
    `${z.name.padEnd(12)} ${String(z.dauer).padStart(5)} s ${String(z.q).padStart(3)} ` +
      `${String(z.stufen).padStart(6)}  ${f(z.groesse, 3)}          ${f(z.vmaf)}${z.verfehlt ? " (missed)" : ""}` +
      `        ${f(z.zeit, 3)}`,
  );
}
const m = (feld) => median(zeilen.map((z) => z[feld]));
console.log(
  `${"median".padEnd(12)}               ${String(m("stufen")).padStart(6)}  ${f(m("groesse"), 3)}` +
    `          ${f(m("vmaf"))}        ${f(m("zeit"), 3)}`,
);
console.log(
  "goals: levels <= 5, size ratio 0.9 to 1.1, VMAF >= target - 1, " +
    "time ratio <= 0.3 for the 10-minute source",
);

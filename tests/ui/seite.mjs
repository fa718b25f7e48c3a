// For the page tests: a browser page on the test host's page with a language of its own, and
// small videos made with Debian's ffmpeg.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";

// A fresh browser context (its own storage) on the host's page, once the page's start is done.
// `vorher(seite)` runs before the page loads (routes, init scripts); `dichte` is the display's
// pixel ratio.
export async function seiteMitSprache(
  browser,
  pruefstand,
  { sprache = "de-DE", vorher, dichte = 1 } = {},
) {
  const kontext = await browser.newContext({
    locale: sprache,
    viewport: { width: 1320, height: 880 },
    deviceScaleFactor: dichte,
  });
  const seite = await kontext.newPage();
  seite.fehler = [];
  seite.on("pageerror", (fehler) => seite.fehler.push(String(fehler)));
  seite.on("dialog", (d) => {
    seite.fehler.push("dialog: " + d.message());
    d.dismiss();
  });
  if (vorher) await vorher(seite);
  await seite.goto(pruefstand.adresse.href);
  await gestartet(seite);
  return seite;
}

export function gestartet(seite) {
  return seite.waitForFunction(() => document.body.dataset.bruecke === "bereit");
}

// This machine has no NVIDIA card: `umgebung` answers for real, and only its capabilities are
// replaced by `kann` (merged over the real ones) before the page sees them.
export async function karteVorgeben(seite, kann) {
  await seite.route("**/rufe/umgebung", async (route) => {
    const antwort = await route.fetch();
    const umgebung = await antwort.json();
    Object.assign(umgebung.werkzeug.kann, kann);
    await route.fulfill({ response: antwort, json: umgebung });
  });
}

const HDR_FARBEN = [
  "-color_primaries",
  "bt2020",
  "-color_trc",
  "smpte2084",
  "-colorspace",
  "bt2020nc",
];

// A clip with `spuren` audio tracks (titled "Mikrofon", "Musik", …), made with a time and memory
// limit; two seconds at 320x240 and 25 frames per second unless told. `hdr` tags the picture as
// PQ-coded BT.2020, which is what the analysis reads as HDR.
export function videoMachen(
  ordner,
  name,
  { sekunden = 2, groesse = "320x240", spuren = 1, rate = "25", hdr = false } = {},
) {
  const pfad = join(ordner, name);
  const titel = ["Mikrofon", "Musik", "Spiel"];
  const ton = [];
  for (let i = 0; i < spuren; i++)
    ton.push("-f", "lavfi", "-i", `sine=frequency=${440 + 110 * i}:duration=${sekunden}`);
  const karten = ["-map", "0:v"];
  for (let i = 0; i < spuren; i++)
    karten.push("-map", `${i + 1}:a`, `-metadata:s:a:${i}`, `title=${titel[i % titel.length]}`);
  const lauf = spawnSync(
    "prlimit",
    [
      "--as=4000000000",
      "--cpu=120",
      "ffmpeg",
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      `testsrc2=size=${groesse}:rate=${rate}:duration=${sekunden}`,
      ...ton,
      ...karten,
      "-c:v",
      "libx264",
      "-preset",
      "ultrafast",
      ...(hdr ? HDR_FARBEN : []),
      "-c:a",
      "aac",
      "-shortest",
      pfad,
    ],
    { timeout: 120000, encoding: "utf8" },
  );
  if (lauf.status !== 0) throw new Error("ffmpeg: " + (lauf.stderr || lauf.error));
  return pfad;
}

// An 8-second clip with three titled audio tracks, like the core's three-track fixture: a
// "Mikrofon" tone that sounds 3 s and pauses 1 s (mono), louder pink noise as "Spiel" (stereo)
// and digital silence as "Musik". `titel` replaces the titles; `sekunden` the length, `groesse`
// the picture's.
export function mehrspurVideo(
  ordner,
  name,
  { titel = ["Mikrofon", "Spiel", "Musik"], sekunden = 8, groesse = "320x240" } = {},
) {
  const pfad = join(ordner, name);
  const quellen = [
    `sine=frequency=440:sample_rate=48000:duration=${sekunden},volume=volume='lt(mod(t,4),3)':eval=frame`,
    `anoisesrc=color=pink:amplitude=0.8:sample_rate=48000:duration=${sekunden}:seed=7`,
    "anullsrc=r=48000:cl=mono",
  ];
  const eingaben = quellen.flatMap((q) => ["-f", "lavfi", "-i", q]);
  const karten = ["-map", "0:v"];
  for (let i = 0; i < 3; i++)
    karten.push("-map", `${i + 1}:a`, `-metadata:s:a:${i}`, `title=${titel[i]}`);
  const lauf = spawnSync(
    "prlimit",
    [
      "--as=4000000000",
      "--cpu=120",
      "ffmpeg",
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      `testsrc2=size=${groesse}:rate=25:duration=${sekunden}`,
      ...eingaben,
      ...karten,
      "-t",
      String(sekunden),
      "-c:v",
      "libx264",
      "-preset",
      "ultrafast",
      "-pix_fmt",
      "yuv420p",
      "-c:a",
      "flac",
      "-ac:a:1",
      "2",
      pfad,
    ],
    { timeout: 120000, encoding: "utf8" },
  );
  if (lauf.status !== 0) throw new Error("ffmpeg: " + (lauf.stderr || lauf.error));
  return pfad;
}

// The end of a test's page: nothing went wrong in its script, and its context is closed.
export async function ohneFehler(seite) {
  assert.deepEqual(seite.fehler, []);
  await seite.context().close();
}

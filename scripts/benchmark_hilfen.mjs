// What the benchmarks share: the test host started with a data folder of its own and called,
// clips made with ffmpeg, bare ffmpeg runs as the core runs them, the median, and alternating
// timed rounds printed with their ratio.

import { spawn, spawnSync } from "node:child_process";
import { request } from "node:http";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { createInterface } from "node:readline";

// Starts the host with its data below `ordner` and `umgebung` added to its environment;
// `fehlschlag` gets the reason when it cannot start or a call fails. Returns its address, its key,
// `rufen` (a command with its arguments, resolving to the reply) and `beenden`, which sends the
// window-destroy request and waits for the host's exit.
export async function pruefstand_starten(programm, ordner, fehlschlag, umgebung = {}) {
  const host = spawn(programm, [], {
    env: { ...process.env, ...umgebung, XDG_DATA_HOME: join(ordner, "daten") },
    stdio: ["ignore", "pipe", "inherit"],
  });
  host.on("error", (f) => fehlschlag(`${programm}: ${f.message}`));
  const zeile = await new Promise((fertig) =>
    createInterface({ input: host.stdout }).once("line", fertig),
  );
  const adresse = new URL(zeile);
  const schluessel = adresse.searchParams.get("schluessel");
  // A fresh connection per call: a call may take minutes, longer than the host keeps an idle
  // connection open.
  function rufen(name, argumente) {
    return new Promise((fertig) => {
      const anfrage = request(
        new URL(`/rufe/${name}`, adresse),
        {
          method: "POST",
          agent: false,
          headers: { Authorization: `Bearer ${schluessel}`, "Content-Type": "application/json" },
        },
        (antwort) => {
          let text = "";
          antwort.setEncoding("utf8");
          antwort.on("data", (stueck) => (text += stueck));
          antwort.on("end", () => {
            if (antwort.statusCode !== 200) fehlschlag(`${name}: ${text}`);
            fertig(JSON.parse(text));
          });
        },
      );
      anfrage.on("error", (f) => fehlschlag(`${name}: ${f.message}`));
      anfrage.end(JSON.stringify(argumente));
    });
  }
  async function beenden() {
    await fetch(new URL("/fenster/zerstoert", adresse), {
      method: "POST",
      headers: { Authorization: `Bearer ${schluessel}` },
    });
    await new Promise((fertig) => host.once("exit", fertig));
  }
  return { adresse, schluessel, rufen, beenden };
}

// Calls one command of the host and returns its reply; an error reply goes to `fehlschlag`.
export function rufer(adresse, schluessel, fehlschlag) {
  return async function rufen(name, argumente) {
    const antwort = await fetch(new URL(`/rufe/${name}`, adresse), {
      method: "POST",
      headers: { Authorization: `Bearer ${schluessel}`, "Content-Type": "application/json" },
      body: JSON.stringify(argumente),
    });
    const text = await antwort.text();
    if (!antwort.ok) fehlschlag(`${name}: ${text}`);
    return JSON.parse(text);
  };
}

// Makes a clip with ffmpeg; `argumente` follow its quiet common start.
export function erzeugen(argumente, fehlschlag) {
  const gemacht = spawnSync("ffmpeg", [
    "-nostdin",
    "-hide_banner",
    "-loglevel",
    "error",
    "-y",
    ...argumente,
  ]);
  if (gemacht.status !== 0) fehlschlag(`the clip could not be made: ${gemacht.stderr}`);
}

// As the core runs ffmpeg: stdin on /dev/null, nice +10, both outputs read to their end.
export function bar_laufen(argv, fehlschlag) {
  return new Promise((fertig) => {
    const kind = spawn("nice", ["-n", "10", "ffmpeg", ...argv], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    kind.stdout.resume();
    kind.stderr.resume();
    kind.on("close", (code) =>
      code === 0 ? fertig() : fehlschlag(`bare ffmpeg exited with ${code}`),
    );
  });
}

export function median(werte) {
  const s = [...werte].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// Times `laeufe.kern` (through the core) and `laeufe.ffmpeg` (bare), each given the round, after
// one warm-up of each (caches and page cache, not counted), `runden` times each; each goes first
// every other round, so neither always runs on a warmer machine. Prints the times, the medians
// and their ratio against the goal `ziel`.
export async function vergleichen(runden, name, laeufe, ziel) {
  const zeiten = { kern: [], ffmpeg: [] };
  const messen = async (wie, runde) => {
    const anfang = performance.now();
    await laeufe[wie](runde);
    return performance.now() - anfang;
  };
  await messen("kern", "w");
  await messen("ffmpeg", "w");
  for (let i = 0; i < runden; ++i) {
    const reihe = i % 2 === 0 ? ["kern", "ffmpeg"] : ["ffmpeg", "kern"];
    for (const wie of reihe) zeiten[wie].push(await messen(wie, i));
  }
  const k = median(zeiten.kern);
  const b = median(zeiten.ffmpeg);
  const sekunden = (liste) => liste.map((t) => (t / 1000).toFixed(2)).join(" ");
  const breite = name.length + 17;
  console.log(`runs: ${runden} each, alternating`);
  console.log(`${`${name} (s):`.padEnd(breite)}${sekunden(zeiten.kern)}`);
  console.log(`${"ffmpeg (s):".padEnd(breite)}${sekunden(zeiten.ffmpeg)}`);
  console.log(`${`median ${name}:`.padEnd(breite)}${(k / 1000).toFixed(3)} s`);
  console.log(`${"median bare ffmpeg:".padEnd(breite)}${(b / 1000).toFixed(3)} s`);
  console.log(
    `${`ratio ${name} / ffmpeg:`.padEnd(breite)}${(k / b).toFixed(3)} (goal: at most ${ziel})`,
  );
}

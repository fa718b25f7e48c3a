#!/usr/bin/env node
// How long the window takes to start, against a bare WebKitGTK window until its empty page has
// loaded: from the program's start until its page is painted (its texts shown), and until the tools
// are known (the status from its first `umgebung` shown); for the second also the summed run time
// of the tool probe's own child processes (ffmpeg and ffprobe, timed by wrappers on PATH that cost
// a shell start each), so the reader sees what the program adds to them. Alternating, several
// times, each under its own Xvfb; prints the medians and the ratios. Both windows are read the same
// way, through WebKit's automation (WebKitWebDriver).
//
//   node scripts/benchmark_fenster.mjs [runs] [build folder]
//
// Defaults: 7 runs each, build/benchmark (see the README for its build).

import { spawn } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { setTimeout as schlafen } from "node:timers/promises";

import { median } from "./benchmark_hilfen.mjs";

const runden = Number(process.argv[2] ?? 7);
const bau = resolve(process.argv[3] ?? "build/benchmark");
const ordner = mkdtempSync(join(tmpdir(), "zarvik-benchmark-fenster-"));

// ffmpeg and ffprobe that note each run's start and end (µs) in `ZARVIK_KINDER_LOG`.
const bin = join(ordner, "bin");
mkdirSync(bin);
for (const name of ["ffmpeg", "ffprobe"]) {
  const pfad = join(bin, name);
  writeFileSync(
    pfad,
    `#!/bin/bash
anfang=\${EPOCHREALTIME/./}
/usr/bin/${name} "$@"
status=$?
echo "$anfang \${EPOCHREALTIME/./}" >> "$ZARVIK_KINDER_LOG"
exit $status
`,
  );
  chmodSync(pfad, 0o755);
}

// The summed run time (ms) of the children noted in `log`.
function kinderzeit(log) {
  if (!existsSync(log)) return 0;
  let summe = 0;
  for (const zeile of readFileSync(log, "utf8").trim().split("\n")) {
    const [anfang, ende] = zeile.split(" ").map(Number);
    summe += (ende - anfang) / 1000;
  }
  return summe;
}

function freierPort() {
  return new Promise((fertig) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => fertig(port));
    });
  });
}

async function treiber(port, methode, pfad, koerper) {
  try {
    const antwort = await fetch(`http://127.0.0.1:${port}${pfad}`, {
      method: methode,
      headers: { "Content-Type": "application/json" },
      body: koerper && JSON.stringify(koerper),
    });
    return antwort.ok ? (await antwort.json()).value : undefined;
  } catch {
    return undefined;
  }
}

// Milliseconds from the start until each condition of `marken` is true in the page (polled
// together); `umgebung` adds to the program's environment.
async function messen(programm, marken, runde, umgebung = {}) {
  const inspektor = await freierPort();
  const treiberport = await freierPort();
  const start = performance.now();
  const kind = spawn("xvfb-run", ["-a", "-s", "-screen 0 1920x1080x24", programm], {
    env: {
      ...process.env,
      ...umgebung,
      XDG_DATA_HOME: join(ordner, `daten-${runde}`),
      ZARVIK_AUTOMATISIERUNG: "1",
      WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspektor}`,
    },
    stdio: "ignore",
    detached: true,
  });
  const fahrer = spawn(
    "WebKitWebDriver",
    [`--port=${treiberport}`, `--target=127.0.0.1:${inspektor}`],
    {
      stdio: "ignore",
    },
  );
  try {
    let sitzung;
    const faehigkeiten = { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": {} } } };
    while (!(sitzung = (await treiber(treiberport, "POST", "/session", faehigkeiten))?.sessionId)) {
      if (performance.now() - start > 60000) throw new Error(`${programm} did not start`);
      await schlafen(5);
    }
    const zeiten = marken.map(() => null);
    const skript = {
      script: `return [${marken.map((m) => `Boolean(${m})`).join(", ")}]`,
      args: [],
    };
    while (zeiten.includes(null)) {
      const stand = await treiber(treiberport, "POST", `/session/${sitzung}/execute/sync`, skript);
      const jetzt = performance.now();
      stand?.forEach((wahr, i) => {
        if (wahr && zeiten[i] === null) zeiten[i] = jetzt - start;
      });
      if (jetzt - start > 60000) throw new Error(`${programm}: the page never got ready`);
      await schlafen(5);
    }
    return zeiten;
  } finally {
    fahrer.kill("SIGKILL");
    process.kill(-kind.pid, "SIGKILL");
  }
}

const gemalt =
  "document.getElementById('hinzu')?.textContent !== '' && document.getElementById('haupt')?.childElementCount > 0";
const werkzeugBekannt =
  "document.getElementById('status') && document.getElementById('status').dataset.t === undefined";

const bemalt = [];
const bekannt = [];
const kinder = [];
const leer = [];
try {
  for (let runde = 0; runde < runden; runde++) {
    const log = join(ordner, `kinder-${runde}.log`);
    const [a, b] = await messen(join(bau, "app/zarvik"), [gemalt, werkzeugBekannt], runde, {
      PATH: `${bin}:${process.env.PATH}`,
      ZARVIK_KINDER_LOG: log,
    });
    bemalt.push(a);
    bekannt.push(b);
    kinder.push(kinderzeit(log));
    leer.push(
      (
        await messen(
          join(bau, "tests/leeres_fenster"),
          ["document.readyState === 'complete'"],
          runde,
        )
      )[0],
    );
  }
} finally {
  rmSync(ordner, { recursive: true, force: true });
}
const liste = (werte) => werte.map((t) => t.toFixed(0)).join(", ");
const m = {
  bemalt: median(bemalt),
  bekannt: median(bekannt),
  kinder: median(kinder),
  leer: median(leer),
};
console.log(
  `bare WebKitGTK window with an empty page: median ${m.leer.toFixed(0)} ms (${liste(leer)})`,
);
console.log(`Zarvik's page painted: median ${m.bemalt.toFixed(0)} ms (${liste(bemalt)})`);
console.log(`Zarvik's tools known: median ${m.bekannt.toFixed(0)} ms (${liste(bekannt)})`);
console.log(
  `  of which the probe's children ran (summed): median ${m.kinder.toFixed(0)} ms (${liste(kinder)})`,
);
console.log(
  `ratio page painted / bare window: ${(m.bemalt / m.leer).toFixed(2)} (goal: at most 1.3)`,
);
console.log(`ratio tools known / bare window: ${(m.bekannt / m.leer).toFixed(2)}`);

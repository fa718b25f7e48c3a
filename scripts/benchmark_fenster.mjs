#!/usr/bin/env node
// How long the window takes to start: from the program's start until its page reports ready
// (both answers of its start are in), against a bare WebKitGTK window until its empty page has
// loaded; alternating, several times, each under its own Xvfb; prints the median wall times and
// their ratio. Both are read the same way, through WebKit's automation (WebKitWebDriver).
//
//   node scripts/benchmark_fenster.mjs [runs] [build folder]
//
// Defaults: 7 runs each, build/benchmark (see the README for its build).

import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { setTimeout as schlafen } from "node:timers/promises";

import { median } from "./benchmark_hilfen.mjs";

const runden = Number(process.argv[2] ?? 7);
const bau = resolve(process.argv[3] ?? "build/benchmark");
const ordner = mkdtempSync(join(tmpdir(), "zarvik-benchmark-fenster-"));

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

// Milliseconds from the start until `bereit` is true in the page.
async function messen(programm, bereit, runde) {
  const inspektor = await freierPort();
  const treiberport = await freierPort();
  const start = performance.now();
  const kind = spawn("xvfb-run", ["-a", "-s", "-screen 0 1920x1080x24", programm], {
    env: {
      ...process.env,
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
    const skript = { script: `return Boolean(${bereit})`, args: [] };
    while (
      (await treiber(treiberport, "POST", `/session/${sitzung}/execute/sync`, skript)) !== true
    ) {
      if (performance.now() - start > 60000)
        throw new Error(`${programm}: the page never got ready`);
      await schlafen(5);
    }
    return performance.now() - start;
  } finally {
    fahrer.kill("SIGKILL");
    process.kill(-kind.pid, "SIGKILL");
  }
}

const zarvik = [];
const leer = [];
try {
  for (let runde = 0; runde < runden; runde++) {
    zarvik.push(
      await messen(
        join(bau, "app/zarvik"),
        "document.body && document.body.dataset.bruecke === 'bereit'",
        runde,
      ),
    );
    leer.push(
      await messen(join(bau, "tests/leeres_fenster"), "document.readyState === 'complete'", runde),
    );
  }
} finally {
  rmSync(ordner, { recursive: true, force: true });
}
const a = median(zarvik);
const b = median(leer);
console.log(
  `Zarvik's window until its page is ready: median ${a.toFixed(0)} ms (${zarvik.map((t) => t.toFixed(0)).join(", ")})`,
);
console.log(
  `bare WebKitGTK window with an empty page: median ${b.toFixed(0)} ms (${leer.map((t) => t.toFixed(0)).join(", ")})`,
);
console.log(`ratio of the medians: ${(a / b).toFixed(2)} (goal: at most 1.3)`);

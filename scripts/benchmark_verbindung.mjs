#!/usr/bin/env node
// What a call costs on a kept-alive connection against a fresh one: `vorgaben` called through the
// test host many times each way, in alternating rounds; prints the median times and their ratio.
//
//   node scripts/benchmark_verbindung.mjs [calls per round, default 200] [path of zarvik-pruefstand]
//
// Default host: build/programm/app/zarvik-pruefstand (./scripts/starten.sh builds it).

import { mkdtempSync, rmSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { median, pruefstand_starten } from "./benchmark_hilfen.mjs";

const aufrufe = Number(process.argv[2] ?? 200);
const programm = resolve(process.argv[3] ?? "build/programm/app/zarvik-pruefstand");
const ordner = mkdtempSync(join(tmpdir(), "zarvik-benchmark-"));

function fehlschlag(text) {
  console.error(text);
  rmSync(ordner, { recursive: true, force: true });
  process.exit(1);
}

const { adresse, schluessel, beenden } = await pruefstand_starten(programm, ordner, fehlschlag);

function rufen(name, agent) {
  return new Promise((fertig) => {
    const anfrage = http.request(
      {
        host: adresse.hostname,
        port: adresse.port,
        path: `/rufe/${name}`,
        method: "POST",
        agent,
        headers: { Authorization: `Bearer ${schluessel}`, "Content-Type": "application/json" },
      },
      (antwort) => {
        antwort.resume();
        antwort.on("end", () =>
          antwort.statusCode === 200 ? fertig() : fehlschlag(`${name}: ${antwort.statusCode}`),
        );
      },
    );
    anfrage.on("error", (f) => fehlschlag(`${name}: ${f.message}`));
    anfrage.end("{}");
  });
}

// One connection kept for every call, against a new connection per call.
const gehalten = new http.Agent({ keepAlive: true, maxSockets: 1 });
const wege = { gehalten, frisch: false };
const zeiten = { gehalten: [], frisch: [] };
async function runde(wie, zaehlen) {
  for (let i = 0; i < aufrufe; ++i) {
    const anfang = performance.now();
    await rufen("vorgaben", wege[wie]);
    if (zaehlen) zeiten[wie].push(performance.now() - anfang);
  }
}

await runde("gehalten", false); // warm-up, not counted
await runde("frisch", false);
for (let i = 0; i < 6; ++i) {
  const reihe = i % 2 === 0 ? ["gehalten", "frisch"] : ["frisch", "gehalten"];
  for (const wie of reihe) await runde(wie, true);
}
gehalten.destroy();

await beenden();
rmSync(ordner, { recursive: true, force: true });

const g = median(zeiten.gehalten);
const f = median(zeiten.frisch);
console.log(`calls: ${zeiten.gehalten.length} each way, in alternating rounds`);
console.log(`median on a kept-alive connection: ${g.toFixed(3)} ms`);
console.log(`median on a fresh connection:      ${f.toFixed(3)} ms`);
console.log(`ratio kept-alive / fresh:          ${(g / f).toFixed(3)} (goal: at most 1.2)`);

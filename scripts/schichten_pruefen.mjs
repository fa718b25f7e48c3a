// Checks that no include of kern/ or app/ runs back up: the C++ files' includes among themselves
// form no circle, neither between files (a header and its source are one) nor between folders
// (a file of the folder's root counts on its own), and kern/ includes nothing of app/. Without a
// circle every file stands above all it includes. Names every circle with the includes that
// close it; exits 1 when there is one.
//
//   node scripts/schichten_pruefen.mjs

import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";

const wurzel = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const dateien = execFileSync("git", ["ls-files", "kern", "app"], { cwd: wurzel, encoding: "utf8" })
  .split("\n")
  .filter((d) => /\.(h|cpp)$/.test(d));

// One file: its path without the ending. One folder: the path's first two parts, or the file
// itself when it lies in kern/ or app/ directly. The window program's start lives with the frame
// but stands above it and above the shell it starts, so it counts on its own.
const datei = (p) => p.replace(/\.(h|cpp)$/, "");
const fuerSich = new Set(["app/src/main.cpp"]);
const ordner = (p) => {
  const teile = p.split("/");
  return teile.length > 2 && !fuerSich.has(p) ? teile.slice(0, 2).join("/") : datei(p);
};

// Every include of a project file, as [from, to, the line].
const includes = [];
for (const von of dateien) {
  const text = readFileSync(path.join(wurzel, von), "utf8");
  for (const [zeile, ziel] of text.matchAll(/^#include "([^"]+)"/gm)) {
    const nah = path.join(path.dirname(von), ziel);
    const nach = existsSync(path.join(wurzel, ziel)) ? ziel : nah;
    if (dateien.includes(nach)) includes.push([von, nach, zeile]);
  }
}

// The circles of the graph that `knoten` makes of the files (Tarjan's strongly connected
// components with more than one member), each as one way round it: the includes, one a step.
function kreise(knoten) {
  const nach = new Map();
  for (const [a, b, zeile] of includes) {
    const [x, y] = [knoten(a), knoten(b)];
    if (x === y) continue;
    if (!nach.has(x)) nach.set(x, new Map());
    if (!nach.get(x).has(y)) nach.get(x).set(y, `${a}: ${zeile}`);
  }
  const index = new Map();
  const tief = new Map();
  const stapel = [];
  const auf = new Set();
  const gefunden = [];
  const besuchen = (v) => {
    index.set(v, index.size);
    tief.set(v, index.get(v));
    stapel.push(v);
    auf.add(v);
    for (const w of nach.get(v)?.keys() ?? []) {
      if (!index.has(w)) {
        besuchen(w);
        tief.set(v, Math.min(tief.get(v), tief.get(w)));
      } else if (auf.has(w)) {
        tief.set(v, Math.min(tief.get(v), index.get(w)));
      }
    }
    if (tief.get(v) !== index.get(v)) return;
    const kreis = new Set();
    let w;
    do {
      w = stapel.pop();
      auf.delete(w);
      kreis.add(w);
    } while (w !== v);
    if (kreis.size > 1) gefunden.push(weg_herum(v, kreis));
  };
  // The shortest way from `start` back to it inside the circle.
  const weg_herum = (start, kreis) => {
    const vorher = new Map();
    const schlange = [start];
    while (schlange.length > 0) {
      const v = schlange.shift();
      for (const w of nach.get(v)?.keys() ?? []) {
        if (!kreis.has(w) || vorher.has(w)) continue;
        vorher.set(w, v);
        if (w === start) schlange.length = 0;
        else schlange.push(w);
      }
    }
    const schritte = [];
    let w = start;
    do {
      const v = vorher.get(w);
      schritte.unshift(nach.get(v).get(w));
      w = v;
    } while (w !== start);
    return schritte;
  };
  for (const v of nach.keys()) if (!index.has(v)) besuchen(v);
  return gefunden;
}

const fehler = [];
for (const [a, b, zeile] of includes)
  if (a.startsWith("kern/") && b.startsWith("app/"))
    fehler.push(`kern includes app: ${a}: ${zeile}`);
for (const [art, knoten] of [
  ["files", datei],
  ["folders", ordner],
])
  for (const kreis of kreise(knoten))
    fehler.push(`a circle of ${art}:\n` + kreis.map((schritt) => `  ${schritt}`).join("\n"));

if (fehler.length > 0) {
  console.log(fehler.join("\n"));
  process.exit(1);
}
console.log(`no include runs back up (${includes.length} includes of ${dateien.length} files)`);

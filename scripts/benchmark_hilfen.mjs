// What the benchmarks share: the test host started with a data folder of its own, its calls, and
// the median.

import { spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";

// Starts the host with its data below `ordner`; `fehlschlag` gets the reason when it cannot start.
// Returns its address, its key and `beenden`, which sends the window-destroy request and waits
// for the host's exit.
export async function pruefstand_starten(programm, ordner, fehlschlag) {
  const host = spawn(programm, [], {
    env: { ...process.env, XDG_DATA_HOME: join(ordner, "daten") },
    stdio: ["ignore", "pipe", "inherit"],
  });
  host.on("error", (f) => fehlschlag(`${programm}: ${f.message}`));
  const zeile = await new Promise((fertig) => createInterface({ input: host.stdout }).once("line", fertig));
  const adresse = new URL(zeile);
  const schluessel = adresse.searchParams.get("schluessel");
  async function beenden() {
    await fetch(new URL("/fenster/zerstoert", adresse), {
      method: "POST",
      headers: { Authorization: `Bearer ${schluessel}` },
    });
    await new Promise((fertig) => host.once("exit", fertig));
  }
  return { adresse, schluessel, beenden };
}

// A function that calls one command of the host and resolves with its parsed reply; an error
// reply goes to `fehlschlag`.
export function rufer({ adresse, schluessel }, fehlschlag) {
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

export function median(werte) {
  const s = [...werte].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

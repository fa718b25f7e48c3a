// What the benchmarks share: the test host started with a data folder of its own, its calls, and
// the median.

import { spawn } from "node:child_process";
import { request } from "node:http";
import { join } from "node:path";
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
  const zeile = await new Promise((fertig) => createInterface({ input: host.stdout }).once("line", fertig));
  const adresse = new URL(zeile);
  const schluessel = adresse.searchParams.get("schluessel");
  // A fresh connection per call: a call may take minutes, longer than the host keeps an idle
  // connection open.
  function rufen(name, argumente) {
    return new Promise((fertig) => {
      const anfrage = request(new URL(`/rufe/${name}`, adresse), {
        method: "POST",
        agent: false,
        headers: { Authorization: `Bearer ${schluessel}`, "Content-Type": "application/json" },
      }, (antwort) => {
        let text = "";
        antwort.setEncoding("utf8");
        antwort.on("data", (stueck) => (text += stueck));
        antwort.on("end", () => {
          if (antwort.statusCode !== 200) fehlschlag(`${name}: ${text}`);
          fertig(JSON.parse(text));
        });
      });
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

export function median(werte) {
  const s = [...werte].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// The test host as the benchmarks drive it: started with its own data folder, called over HTTP
// with its key, ended the way the window ends.

import { spawn } from "node:child_process";
import { request } from "node:http";
import { createInterface } from "node:readline";

export function median(werte) {
  const s = [...werte].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// `fehlschlag(text)` ends the benchmark; `umgebung` is added to the environment.
export async function pruefstand_starten(programm, umgebung, fehlschlag) {
  const host = spawn(programm, [], {
    env: { ...process.env, ...umgebung },
    stdio: ["ignore", "pipe", "inherit"],
  });
  host.on("error", (f) => fehlschlag(`${programm}: ${f.message}`));
  const zeile = await new Promise((fertig) => createInterface({ input: host.stdout }).once("line", fertig));
  const adresse = new URL(zeile);
  const schluessel = adresse.searchParams.get("schluessel");
  const kopf = { Authorization: `Bearer ${schluessel}` };
  return {
    // A fresh connection per call: the host drops idle kept-alive connections after a few
    // seconds, and a long call must not meet a connection closed under it.
    rufen(name, argumente) {
      return new Promise((fertig) => {
        const anfrage = request(new URL(`/rufe/${name}`, adresse), {
          method: "POST",
          agent: false,
          headers: { ...kopf, "Content-Type": "application/json" },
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
    },
    async beenden() {
      await fetch(new URL("/fenster/zerstoert", adresse), { method: "POST", headers: kopf });
      await new Promise((fertig) => host.once("exit", fertig));
    },
  };
}

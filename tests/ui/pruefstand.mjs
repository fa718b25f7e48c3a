// For the page tests: the test host as a child with a data folder of its own, its HTTP routes,
// and Debian's Chromium through playwright-core.

import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const programm = process.env.ZARVIK_PRUEFSTAND ?? "build/dev/app/zarvik-pruefstand";

export class Pruefstand {
  // Starts the host with XDG_DATA_HOME in a fresh folder and reads its address line. `umgebung`
  // adds to its environment; a function of the folder when it needs the folder.
  static async starten(argumente = [], umgebung = {}) {
    const ordner = mkdtempSync(join(tmpdir(), "zarvik-seite-"));
    const extra = typeof umgebung === "function" ? umgebung(ordner) : umgebung;
    const kind = spawn(programm, argumente, {
      env: { ...process.env, XDG_DATA_HOME: join(ordner, "daten"), ...extra },
      stdio: ["ignore", "pipe", "inherit"],
    });
    const ende = new Promise((fertig) => kind.on("exit", (code) => fertig(code)));
    const zeile = await new Promise((fertig, fehler) => {
      kind.on("error", fehler);
      createInterface({ input: kind.stdout }).once("line", fertig);
    });
    return new Pruefstand(kind, ende, new URL(zeile), ordner);
  }

  constructor(kind, ende, adresse, ordner) {
    this.kind = kind;
    this.ende = ende; // resolves with the exit code
    this.adresse = adresse;
    this.schluessel = adresse.searchParams.get("schluessel");
    this.ordner = ordner;
    this.arbeitsordner = join(ordner, "daten", "de.talvorinsketmarude.zarvik");
  }

  // A request with the key; the parsed JSON body when there is one.
  async anfrage(methode, pfad, koerper) {
    const antwort = await fetch(new URL(pfad, this.adresse), {
      method: methode,
      headers: { Authorization: `Bearer ${this.schluessel}`, "Content-Type": "application/json" },
      body: koerper === undefined ? undefined : JSON.stringify(koerper),
    });
    const text = await antwort.text();
    return { status: antwort.status, text, json: text ? JSON.parse(text) : undefined };
  }

  antwortenVorgeben(antworten) {
    return this.anfrage("POST", "/attrappe/dialog", { antworten });
  }
  async aufrufe() {
    return (await this.anfrage("GET", "/attrappe/aufrufe")).json;
  }

  // Ends the host (when it still runs) and removes its folder.
  async beenden() {
    if (this.kind.exitCode === null) this.kind.kill("SIGKILL");
    await this.ende;
    rmSync(this.ordner, { recursive: true, force: true });
  }
}

export async function browserStarten() {
  return chromium.launch({
    executablePath: process.env.ZARVIK_CHROMIUM ?? "/usr/bin/chromium",
    args: ["--no-sandbox"],
  });
}

// A page of the browser on the host's page, once the page's own start is done.
export async function seiteOeffnen(browser, pruefstand) {
  const seite = await browser.newPage();
  seite.on("pageerror", (fehler) => console.error("page error:", fehler));
  await seite.goto(pruefstand.adresse.href);
  await seite.waitForFunction(() => document.body.dataset.bruecke === "bereit");
  return seite;
}

// Every view at the window's smallest and its first size, in both languages and both themes, in
// Chromium against the test host and the real core: nothing wider than its box, nothing past the
// main area's edge, no choice on two rows, no sideways scroll bar, menus as wide as their longest
// choice, and a toast that breaks between words only.

import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { passformFehler } from "./passform.mjs";
import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import {
  karteVorgeben,
  mehrspurVideo,
  ohneFehler,
  seiteMitSprache,
  videoMachen,
} from "./seite.mjs";

const GROESSEN = [
  [1000, 660],
  [1320, 880],
];
const THEMEN = ["light", "dark"];
const SPRACHEN = ["de-DE", "en-US"];

// An NVIDIA card in the capabilities, so that the device choice carries the card's name, its
// widest label.
const KARTE = {
  av1Nvenc: true,
  hevcNvenc: true,
  h264Nvenc: true,
  nvenc10bit: true,
  grafikkarte: "NVIDIA GeForce RTX 4070 Ti SUPER",
};

let browser;
let stand;
let ohne; // a host that finds no ffmpeg
let drei;
let andere;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  ohne = await Pruefstand.starten([], (ordner) => ({ PATH: join(ordner, "leer") }));
  // The roles' longest names: "Mikrofon (ich)" / "Microphone (me)" and "Andere Stimmen".
  drei = mehrspurVideo(stand.ordner, "drei Spuren mit einem langen Namen.mkv", {
    titel: ["Mikrofon", "Discord", "Musik"],
  });
  andere = ["zwei.mp4", "drei.mp4"].map((n) => videoMachen(stand.ordner, n));
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
  await ohne?.beenden();
});

// The faults of the view in each theme at each size, each line led by where it was seen. The
// status toast is shown first, when there are tools, so that its lines are looked at too.
async function ansehen(seite, ansicht) {
  const fehler = [];
  for (const thema of THEMEN) {
    await seite.evaluate((t) => (document.documentElement.dataset.theme = t), thema);
    for (const [breite, hoehe] of GROESSEN) {
      await seite.setViewportSize({ width: breite, height: hoehe });
      await seite.evaluate((a) => {
        if (zarvik.S.umg?.werkzeug) zarvik.werkzeugZeigen();
        document.querySelector(a)?.scrollIntoView();
        return new Promise((fertig) => requestAnimationFrame(() => requestAnimationFrame(fertig)));
      }, ansicht.zeigen ?? "#haupt > *");
      const wo = `${ansicht.name} (${thema}, ${breite}×${hoehe})`;
      for (const f of await seite.evaluate(passformFehler)) fehler.push(`${wo}: ${f}`);
    }
  }
  return fehler;
}

for (const sprache of SPRACHEN) {
  describe(`every view in ${sprache}`, () => {
    test("with tools: the empty queue, the job view, its settings, audio, preview and expert panel", async () => {
      const seite = await seiteMitSprache(browser, stand, {
        sprache,
        vorher: (s) => karteVorgeben(s, KARTE),
      });
      const fehler = await ansehen(seite, { name: "empty queue" });

      const id = await seite.evaluate(
        (pfade) => {
          zarvik.hinzufuegen(pfade);
          return zarvik.S.jobs[0].id;
        },
        [drei, ...andere],
      );
      await seite.waitForFunction(
        (i) => zarvik.S.jobs.every((j) => j.plan) && zarvik.jobVon(i).bericht,
        id,
        { timeout: 120000 },
      );
      await seite.evaluate(() => zarvik.zeichne());
      // Three ready videos: the queue's foot offers all three.
      assert.match(await seite.textContent("#alle"), /3/);
      fehler.push(...(await ansehen(seite, { name: "job view" })));
      fehler.push(...(await ansehen(seite, { name: "settings", zeigen: "#haupt .formate" })));
      fehler.push(...(await ansehen(seite, { name: "audio panel", zeigen: "#haupt .ton" })));

      // This machine has no NVIDIA card: the preview is rendered on the processor.
      await seite.click(`#haupt [data-setze="geraet"][data-wert='"cpu"']`);
      await seite.waitForFunction((i) => !zarvik.jobVon(i).e.geraet.includes("gpu"), id);
      await seite.click('#haupt [data-tun="vorschau"]');
      await seite.waitForFunction(
        (i) => zarvik.jobVon(i).vs?.ergebnis && !zarvik.jobVon(i).vs.laeuft,
        id,
        { timeout: 120000 },
      );
      fehler.push(...(await ansehen(seite, { name: "preview", zeigen: "#haupt .vorschau" })));

      await seite.click('[data-modus="profi"]');
      fehler.push(...(await ansehen(seite, { name: "expert panel", zeigen: "#haupt .profi" })));
      assert.deepEqual(fehler, []);
      await ohneFehler(seite);
    });

    test("without tools: the setup panel", async () => {
      const seite = await seiteMitSprache(browser, ohne, { sprache });
      assert.ok(await seite.isVisible("#haupt .einrichten"));
      assert.deepEqual(await ansehen(seite, { name: "setup panel" }), []);
      await ohneFehler(seite);
    });
  });
}

describe("the toast", () => {
  // Whatever the text around it, where a line ends is never inside "SVT-AV1": the status line
  // breaks at its separators.
  test("breaks a line of parts between the parts", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await seite.setViewportSize({ width: 1000, height: 660 });
    const gebrochen = [];
    for (let n = 1; n < 60; n++) {
      await seite.evaluate(
        (k) =>
          zarvik.meldung("ffmpeg " + "7".repeat(k) + " · NVENC AV1 nein, HEVC nein · SVT-AV1 ja"),
        n,
      );
      gebrochen.push(
        ...(await seite.evaluate(passformFehler)).filter((f) => f.startsWith("toast")),
      );
    }
    assert.deepEqual(gebrochen, []);
    await ohneFehler(seite);
  });
});

// The page's copies of the core's facts, held against the core: the quality range and the
// capability flag of each codec's two encoders (the core's codec table as `kerntabelle` prints it,
// and what `planen` writes into the command line), and the scenarios' encoder values that the
// expert panel shows as "vom Szenario" (what the command line carries while the setting is empty).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

const kern = JSON.parse(
  execFileSync(process.env.ZARVIK_KERNTABELLE ?? "build/dev/tests/kerntabelle", {
    encoding: "utf8",
  }),
);
const GERAETE = ["gpu", "cpu"];

let browser;
let stand;
let seite;
let info;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  seite = await seiteMitSprache(browser, stand);
  const pfad = videoMachen(stand.ordner, "clip.mp4");
  info = await seite.evaluate((p) => zarvik.rufe("analysieren", { pfad: p }), pfad);
});

after(async () => {
  await ohneFehler(seite);
  await browser?.close();
  await stand?.beenden();
});

// The plan's command line for a new job's settings with `aenderung` over them, or the error text.
function befehl(aenderung) {
  return seite.evaluate(
    ({ i, a }) => {
      const e = { ...zarvik.standard().e, ...a };
      return zarvik.rufe("planen", { info: i, e }).then(
        (plan) => plan.befehl,
        (fehler) => "Fehler: " + fehler,
      );
    },
    { i: info, a: aenderung },
  );
}

// The video encoder and the quality value of a command line.
function encoderUndWert(text) {
  const encoder = text.match(/ -c:v ([\w-]+)/)?.[1];
  const wert = text.match(/ -(?:cq|crf) (\d+)/)?.[1];
  return [encoder, wert === undefined ? undefined : Number(wert)];
}

describe("the quality ranges and the encoders", () => {
  test("are the core's codec table", async () => {
    const seitenwerte = await seite.evaluate(() => ({
      bereiche: zarvik.Q_BEREICHE,
      encoder: zarvik.ENCODER,
    }));
    const erwartet = (feld) =>
      Object.fromEntries(
        Object.entries(kern).map(([codec, g]) => [
          codec,
          Object.fromEntries(GERAETE.map((geraet) => [geraet, g[geraet][feld]])),
        ]),
      );
    assert.deepEqual(seitenwerte.bereiche, erwartet("bereich"));
    assert.deepEqual(seitenwerte.encoder, erwartet("kann"));
  });

  // On each device: the default in target mode, the lowest and the highest fixed value reach the
  // command line as they are, with the encoder of the page's flag.
  for (const codec of Object.keys(kern))
    for (const geraet of GERAETE)
      test(`${codec} on ${geraet}: planen takes the page's values and its encoder`, async () => {
        const [von, bis, vorgabe] = await seite.evaluate(({ c, g }) => zarvik.qBereich(c, g), {
          c: codec,
          g: geraet,
        });
        const encoder = kern[codec][geraet].encoder;
        const faelle = [
          [{ art: "ziel", vmaf: 95 }, vorgabe],
          [{ art: "fest", wert: von }, von],
          [{ art: "fest", wert: bis }, bis],
        ];
        for (const [qualitaet, wert] of faelle) {
          const text = await befehl({ codec, geraet, qualitaet });
          assert.deepEqual(encoderUndWert(text), [encoder, wert], text);
        }
      });
});

describe("the scenarios' encoder values", () => {
  // What the expert panel shows as the scenario's value is what the encode uses while the setting
  // is empty: written out, the command line stays the same; one more, and it changes.
  test("are what the command line carries for each scenario, codec and device", async () => {
    const szenarien = await seite.evaluate(() =>
      zarvik.SZENARIEN.map(({ id, keyint, lookahead, aq }) => ({ id, keyint, lookahead, aq })),
    );
    assert.deepEqual(
      szenarien.map((s) => s.id),
      ["ruhig", "retro", "normal", "action", "kamera"],
    );
    for (const sz of szenarien) {
      const werte = { keyintSek: sz.keyint, lookahead: sz.lookahead, aqStaerke: sz.aq };
      const anders = Object.fromEntries(Object.keys(werte).map((feld) => [feld, false]));
      for (const codec of Object.keys(kern))
        for (const geraet of GERAETE) {
          const grund = { codec, geraet, szenario: sz.id };
          const leer = await befehl({
            ...grund,
            keyintSek: null,
            lookahead: null,
            aqStaerke: null,
          });
          assert.doesNotMatch(leer, /^Fehler/);
          assert.equal(await befehl({ ...grund, ...werte }), leer, `${sz.id} ${codec} ${geraet}`);
          for (const [feld, wert] of Object.entries(werte))
            if ((await befehl({ ...grund, ...werte, [feld]: wert + 1 })) !== leer)
              anders[feld] = true;
        }
      // Each value reaches the command line of some encoder, so the comparison above holds it.
      assert.deepEqual(anders, { keyintSek: true, lookahead: true, aqStaerke: true }, sz.id);
    }
  });
});

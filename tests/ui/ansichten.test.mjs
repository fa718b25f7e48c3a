// The settings views in Chromium against the test host and the real core: the job view's header
// and sections, the choices with their fallbacks, the levels, the clips, remembering and
// resetting, and the expert panel with its command line.

import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { karteVorgeben, ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;
let stand;
let video; // two seconds, two tracks titled "Mikrofon" and "Musik", an odd name
let zweiMinuten;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  video = videoMachen(stand.ordner, "<i>probe.mp4", { spuren: 2 });
  zweiMinuten = videoMachen(stand.ordner, "lang.mp4", { sekunden: 120, groesse: "160x120" });
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
});

const ALLE = {
  av1Nvenc: true,
  hevcNvenc: true,
  h264Nvenc: true,
  nvenc10bit: true,
  svtav1: true,
  x265: true,
  x264: true,
  grafikkarte: "NVIDIA GeForce RTX <4070>",
};

// The job of the real clip, read and planned, selected; its id.
async function gelesenerJob(seite, pfad = video) {
  const id = await seite.evaluate((p) => {
    zarvik.hinzufuegen([p]);
    const job = zarvik.S.jobs.find((j) => j.pfad === p);
    zarvik.S.aktiv = job.id;
    return job.id;
  }, pfad);
  await seite.waitForFunction((i) => zarvik.jobVon(i)?.plan, id);
  await seite.evaluate(() => zarvik.zeichne());
  return id;
}

// Runs `tat` and waits until the job has a fresh plan.
async function neuGeplant(seite, id, tat) {
  await seite.evaluate((i) => (window.alterPlan = zarvik.jobVon(i).plan), id);
  await tat();
  await seite.waitForFunction((i) => zarvik.jobVon(i).plan !== window.alterPlan, id);
}

function settings(seite, id) {
  return seite.evaluate((i) => structuredClone(zarvik.jobVon(i).e), id);
}

function toast(seite) {
  return seite.evaluate(() => {
    const m = document.getElementById("meldung");
    return { text: m.textContent, rot: m.classList.contains("rot") };
  });
}

// The line beside the head of the section whose "?" button opens `hilfe`, or null.
function neben(seite, hilfe) {
  return seite.evaluate((h) => {
    const kopf = document.querySelector(`.abschnitt-kopf:has([data-hilfe="${h}"])`);
    return kopf?.querySelector(".daneben")?.textContent ?? null;
  }, hilfe);
}

function ansichtProfi(seite) {
  return seite.click('[data-modus="profi"]');
}

// The labels of a choice control, each with whether it is chosen and whether it is disabled.
function wahlStand(seite, name) {
  return seite.evaluate(
    (n) =>
      [...document.querySelectorAll(`#haupt [data-setze="${n}"]`)].map((b) => [
        b.textContent,
        b.getAttribute("aria-checked") === "true",
        b.disabled,
      ]),
    name,
  );
}

// A slider moved and let go.
function reglerLassen(seite, name, wert) {
  return seite.evaluate(
    ([n, w]) => {
      const el = document.querySelector(`[data-regler="${n}"]`);
      el.value = String(w);
      el.dispatchEvent(new Event("input", { bubbles: true }));
      el.dispatchEvent(new Event("change", { bubbles: true }));
    },
    [name, wert],
  );
}

// A text typed into a field and committed.
function eintippen(seite, auswahl, text) {
  return seite.evaluate(
    ([a, t]) => {
      const el = document.querySelector(a);
      el.value = t;
      el.dispatchEvent(new Event("change", { bubbles: true }));
    },
    [auswahl, text],
  );
}

describe("the job view", () => {
  const sprachen = [
    {
      sprache: "de-DE",
      chips: ["320×240", "25,00 fps", "0:02", "H264 · 8 Bit", "2 Tonspuren"],
      ziel: "Wird gespeichert als: ",
      sz: "Was ist im Video?",
      stufe: "VMAF-Ziel 96,5",
      beschreibung: "Die Mitte für alles mit normaler Bewegung. Nimm das, wenn du unsicher bist.",
      codecText:
        "Am kleinsten. Bunny nimmt es an; manche älteren Schnittprogramme öffnen es nicht.",
      geraete: ["Grafikkarte RTX <4070>", "Prozessor"],
      empfohlen: "empfohlen",
    },
    {
      sprache: "en-US",
      chips: ["320×240", "25.00 fps", "0:02", "H264 · 8-bit", "2 audio tracks"],
      ziel: "Will be saved as: ",
      sz: "What’s in the video?",
      stufe: "VMAF target 96.5",
      beschreibung:
        "The middle ground for anything with normal motion. Pick this if you’re unsure.",
      codecText: "Smallest. Bunny accepts it; some older editing programs can’t open it.",
      geraete: ["Graphics card RTX <4070>", "Processor"],
      empfohlen: "recommended",
    },
  ];
  for (const fall of sprachen) {
    test(`header, scenario, levels and format (${fall.sprache})`, async () => {
      const seite = await seiteMitSprache(browser, stand, {
        sprache: fall.sprache,
        vorher: (s) => karteVorgeben(s, ALLE),
      });
      const id = await gelesenerJob(seite);
      const r = await seite.evaluate((i) => {
        const h = document.getElementById("haupt");
        const karten = [...h.querySelectorAll("[data-setze=szenario]")];
        return {
          titel: h.querySelector(".videodaten h1").textContent,
          eingeschleust: h.querySelectorAll(".videodaten i, .ziel i, .karte i").length,
          chips: [...h.querySelectorAll(".chip")].map((c) => c.textContent),
          fett: [...h.querySelectorAll(".chip b")].map((c) => c.textContent),
          ziel: h.querySelector(".ziel").textContent,
          plan: zarvik.jobVon(i).plan.zielpfad,
          kopf: [...h.querySelectorAll(".abschnitt-kopf")].map((k) => k.textContent),
          karten: karten.map((k) => [
            JSON.parse(k.dataset.wert),
            k.getAttribute("aria-checked"),
            k.querySelector(".muster").className,
            k.textContent.includes("✓"),
          ]),
          stufen: [...h.querySelectorAll("[data-stufe]")].map((s) => [
            s.dataset.stufe,
            s.getAttribute("aria-checked"),
            s.textContent,
          ]),
          codecText: h.querySelector(".formatfeld p").textContent,
          hilfen: [...h.querySelectorAll("[data-hilfe]")].map((b) => b.dataset.hilfe),
        };
      }, id);
      assert.equal(r.titel, "<i>probe.mp4");
      assert.equal(r.eingeschleust, 0);
      assert.deepEqual(
        r.chips.filter((c) => fall.chips.includes(c)),
        fall.chips,
      );
      assert.equal(r.chips.length, 7); // with the file size and the bitrate in Mbit/s
      assert.match(r.chips[5], /^\d+[,.]\d Mbit\/s$/);
      assert.equal(r.fett[0], "320×240");
      assert.match(r.fett[1], /^\d+ KB$/);
      assert.equal(r.ziel, fall.ziel + r.plan);
      assert.ok(r.plan.endsWith("<i>probe (Zarvik AV1).mp4"), r.plan);
      assert.equal(r.kopf[0], fall.sz + "?" + fall.beschreibung);
      assert.deepEqual(
        r.karten.map(([sz, an, muster, haken]) => [sz, an, muster, haken]),
        [
          ["ruhig", "false", "muster m-ruhig", false],
          ["retro", "false", "muster m-retro", false],
          ["normal", "true", "muster m-normal", true],
          ["action", "false", "muster m-action", false],
          ["kamera", "false", "muster m-kamera", false],
        ],
      );
      assert.deepEqual(
        r.stufen.map(([stufe, an]) => [stufe, an]),
        [
          ["sparsam", "false"],
          ["ausgewogen", "true"],
          ["makellos", "false"],
          ["archiv", "false"],
        ],
      );
      assert.ok(r.stufen[1][2].includes(fall.empfohlen));
      assert.ok(r.stufen[2][2].endsWith(fall.stufe));
      assert.equal(r.codecText, fall.codecText);
      assert.deepEqual(
        (await wahlStand(seite, "geraet")).map(([t]) => t),
        fall.geraete,
      );
      for (const k of ["szenario", "stufe", "codec", "geraet", "kopieren", "intro"])
        assert.ok(r.hilfen.includes(k), k);
      // The retro card carries its word in the pixel font.
      assert.equal(await seite.textContent(".m-retro .pixel"), "8-BIT");
      await ohneFehler(seite);
    });
  }

  // The mark does not depend on the card's pattern: it sits on a disc of its own, in a colour it
  // stands out from (WCAG's contrast ratio of at least 4.5).
  test("the chosen card's ✓ stands out on every card in both themes", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    const gesehen = [];
    for (const thema of ["light", "dark"]) {
      await seite.evaluate((t) => (document.documentElement.dataset.theme = t), thema);
      for (const sz of ["ruhig", "retro", "normal", "action", "kamera"]) {
        await neuGeplant(seite, id, () =>
          seite.click(`[data-setze="szenario"][data-wert='"${sz}"']`),
        );
        gesehen.push(
          await seite.evaluate(
            ([t, s]) => {
              const haken = document.querySelectorAll(".karte .haken");
              const stil = getComputedStyle(haken[0]);
              const rgba = (farbe) => farbe.match(/[\d.]+/g).map(Number);
              const hell = ([r, g, b]) => {
                const kanal = (c) =>
                  (c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
                return 0.2126 * kanal(r) + 0.7152 * kanal(g) + 0.0722 * kanal(b);
              };
              const [grund, schrift] = [rgba(stil.backgroundColor), rgba(stil.color)];
              const [a, b] = [hell(grund), hell(schrift)].sort((x, y) => y - x);
              return {
                wo: `${t} ${s}`,
                zahl: haken.length,
                imGewaehlten: haken[0].closest(".karte").getAttribute("aria-checked"),
                deckend: (grund[3] ?? 1) === 1,
                kontrast: (a + 0.05) / (b + 0.05) >= 4.5,
              };
            },
            [thema, sz],
          ),
        );
      }
    }
    for (const g of gesehen)
      assert.deepEqual(g, {
        wo: g.wo,
        zahl: 1,
        imGewaehlten: "true",
        deckend: true,
        kontrast: true,
      });
    await ohneFehler(seite);
  });

  test("narrow windows put three scenario cards and one clip box to a row", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await gelesenerJob(seite);
    const spalten = () =>
      seite.evaluate(() =>
        [".szenarien", ".stufen", ".clips"].map(
          (a) => getComputedStyle(document.querySelector(a)).gridTemplateColumns.split(" ").length,
        ),
      );
    assert.deepEqual(await spalten(), [5, 4, 2]);
    await seite.setViewportSize({ width: 1200, height: 880 });
    assert.deepEqual(await spalten(), [3, 2, 1]);
    await ohneFehler(seite);
  });

  test("a scenario card and the picture choice change the job and plan it anew", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="szenario"][data-wert='"retro"']`));
    await neuGeplant(seite, id, () => seite.click(`[data-setze="bildKopieren"][data-wert="true"]`));
    const e = await settings(seite, id);
    assert.deepEqual([e.szenario, e.bildKopieren], ["retro", true]);
    assert.equal(await seite.getAttribute(".karte.ist-an", "data-wert"), '"retro"');
    assert.equal(
      await seite.textContent(".formatfeld:nth-child(3) p"),
      "Keine zweite Umrechnung: Qualität und Größe bleiben wie im Original.",
    );
    await ohneFehler(seite);
  });
});

describe("codec and device", () => {
  test("the device follows the codec both ways; a fixed value follows the pair", async () => {
    const seite = await seiteMitSprache(browser, stand, {
      vorher: (s) => karteVorgeben(s, { ...ALLE, svtav1: false, h264Nvenc: false }),
    });
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    const klick = async (name, wert) => {
      await neuGeplant(seite, id, () =>
        seite.click(`[data-setze="${name}"][data-wert='${JSON.stringify(wert)}']`),
      );
      const e = await settings(seite, id);
      return [e.codec, e.geraet, e.qualitaet];
    };
    await klick("codec", "hevc");
    assert.deepEqual(await klick("qart", "fest"), ["hevc", "gpu", { art: "fest", wert: 26 }]);
    // The fixed 26 of HEVC on the card becomes the processor's default.
    assert.deepEqual(await klick("geraet", "cpu"), ["hevc", "cpu", { art: "fest", wert: 24 }]);
    // AV1 has no processor encoder here: the device moves to the card.
    assert.deepEqual(await klick("codec", "av1"), ["av1", "gpu", { art: "fest", wert: 30 }]);
    // H.264 has no card encoder: the device moves to the processor.
    assert.deepEqual(await klick("codec", "h264"), ["h264", "cpu", { art: "fest", wert: 22 }]);
    assert.deepEqual(await wahlStand(seite, "geraet"), [
      ["Grafikkarte RTX <4070>", false, true],
      ["Prozessor", true, false],
    ]);
    assert.equal(
      await seite.getAttribute('[data-setze="geraet"][data-wert=\'"gpu"\']', "title"),
      "geht hier nicht",
    );
    await ohneFehler(seite);
  });

  test("NVENC only for H.264 and no SVT-AV1: AV1 cannot be chosen, H.264 stays on the card", async () => {
    const seite = await seiteMitSprache(browser, stand, {
      vorher: (s) =>
        karteVorgeben(s, {
          ...ALLE,
          av1Nvenc: false,
          hevcNvenc: false,
          svtav1: false,
          grafikkarte: "",
        }),
    });
    const id = await gelesenerJob(seite);
    assert.deepEqual(await wahlStand(seite, "codec"), [
      ["AV1 kleinste", true, true],
      ["HEVC (H.265)", false, false],
      ["H.264", false, false],
    ]);
    assert.deepEqual(await wahlStand(seite, "geraet"), [
      ["Grafikkarte", true, true],
      ["Prozessor", false, true],
    ]);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="codec"][data-wert='"h264"']`));
    assert.deepEqual((await settings(seite, id)).geraet, "gpu");
    assert.deepEqual(await wahlStand(seite, "geraet"), [
      ["Grafikkarte", true, false],
      ["Prozessor", false, false],
    ]);
    await ohneFehler(seite);
  });
});

describe("quality", () => {
  test("a fixed value starts at the estimate's value, a target at the level's or 95", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    await seite.click('[data-stufe="makellos"]');
    // The estimate is read before the change drops it.
    await seite.evaluate((i) => (zarvik.jobVon(i).ergebnis = { q: 37, punkte: [], proben: 3 }), id);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="qart"][data-wert='"fest"']`));
    assert.deepEqual(
      await seite.evaluate((i) => [zarvik.jobVon(i).e.qualitaet, zarvik.jobVon(i).ergebnis], id),
      [{ art: "fest", wert: 37 }, null],
    );
    assert.equal(await neben(seite, "stufe"), "Fester Wert 37 (Profi)");
    assert.deepEqual(
      await seite.evaluate(
        () =>
          [...document.querySelectorAll("[data-stufe]")].filter((s) => s.ariaChecked === "true")
            .length,
      ),
      0,
    );
    await neuGeplant(seite, id, () => seite.click(`[data-setze="qart"][data-wert='"ziel"']`));
    assert.deepEqual((await settings(seite, id)).qualitaet, { art: "ziel", vmaf: 96.5 });
    // Without an estimate the fixed value is the pair's default; "eigen" has no target of its own.
    await seite.evaluate((i) => (zarvik.jobVon(i).stufe = "eigen"), id);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="qart"][data-wert='"fest"']`));
    assert.deepEqual((await settings(seite, id)).qualitaet, { art: "fest", wert: 32 });
    await neuGeplant(seite, id, () => seite.click(`[data-setze="qart"][data-wert='"ziel"']`));
    assert.deepEqual((await settings(seite, id)).qualitaet, { art: "ziel", vmaf: 95 });
    await ohneFehler(seite);
  });

  const ziele = [
    { vmaf: 95, stufe: "ausgewogen", daneben: null },
    { vmaf: 95.5, stufe: "eigen", daneben: "Eigenes Ziel: VMAF 95,5 (Profi)" },
    { vmaf: 96, stufe: "eigen", daneben: "Eigenes Ziel: VMAF 96 (Profi)" },
    { vmaf: 98, stufe: "archiv", daneben: null },
  ];
  test("the VMAF slider picks a level only on its exact target", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    for (const fall of ziele) {
      await neuGeplant(seite, id, () => reglerLassen(seite, "vmaf", fall.vmaf));
      const r = await seite.evaluate(
        (i) => ({
          stufe: zarvik.jobVon(i).stufe,
          q: zarvik.jobVon(i).e.qualitaet,
          gewaehlt: [...document.querySelectorAll("[data-stufe]")]
            .filter((s) => s.ariaChecked === "true")
            .map((s) => s.dataset.stufe),
        }),
        id,
      );
      r.daneben = await neben(seite, "stufe");
      assert.deepEqual(
        r,
        {
          stufe: fall.stufe,
          q: { art: "ziel", vmaf: fall.vmaf },
          gewaehlt: fall.stufe === "eigen" ? [] : [fall.stufe],
          daneben: fall.daneben,
        },
        String(fall.vmaf),
      );
    }
    await ohneFehler(seite);
  });

  test("a fixed value's slider runs over the pair's range and names CQ or CRF", async () => {
    const seite = await seiteMitSprache(browser, stand, { vorher: (s) => karteVorgeben(s, ALLE) });
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="geraet"][data-wert='"cpu"']`));
    await neuGeplant(seite, id, () => seite.click(`[data-setze="qart"][data-wert='"fest"']`));
    const regler = () =>
      seite.evaluate(() => {
        const el = document.querySelector('[data-regler="qfest"]');
        return [
          el.min,
          el.max,
          el.value,
          el.closest(".profi-zeile").querySelector(".feldkopf").textContent,
        ];
      });
    assert.deepEqual(await regler(), ["16", "55", "32", "CRF-Wert ?"]);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="geraet"][data-wert='"gpu"']`));
    assert.deepEqual(await regler(), ["14", "48", "30", "CQ-Wert ?"]);
    await neuGeplant(seite, id, () => reglerLassen(seite, "qfest", 41));
    assert.deepEqual((await settings(seite, id)).qualitaet, { art: "fest", wert: 41 });
    await ohneFehler(seite);
  });
});

describe("remembering and resetting", () => {
  test("remembering works while the job runs; a reset then is refused whole", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.e.ordner = "/ziel";
      job.stufe = "archiv";
      job.status = "sucht";
    }, id);
    await seite.click('[data-tun="merken"]');
    assert.deepEqual(await toast(seite), {
      text: "Gemerkt – neue Videos starten mit diesen Einstellungen.",
      rot: false,
    });
    const gemerkt = await seite.evaluate(() => zarvik.laden().vorgaben);
    assert.deepEqual(gemerkt, { e: await settings(seite, id), stufe: "archiv" });
    // The still frames may still arrive meanwhile; the settings, level and plan may not change.
    const jetzt = (i) =>
      JSON.stringify([
        zarvik.jobVon(i).e,
        zarvik.jobVon(i).stufe,
        zarvik.jobVon(i).plan,
        zarvik.jobVon(i).status,
      ]);
    const vorher = await seite.evaluate(jetzt, id);
    await seite.click('[data-tun="zuruecksetzen"]');
    assert.deepEqual(await toast(seite), {
      text: "Läuft gerade – erst abbrechen, dann ändern.",
      rot: true,
    });
    assert.equal(await seite.evaluate(jetzt, id), vorher);
    assert.deepEqual(await seite.evaluate(() => zarvik.laden().vorgaben), gemerkt);
    await ohneFehler(seite);
  });

  test("a reset forgets the defaults and keeps one gain entry per track with its guessed role", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    // Matroska keeps the tracks' titles, which the roles are guessed from.
    const id = await gelesenerJob(seite, videoMachen(stand.ordner, "zwei.mkv", { spuren: 2 }));
    await ansichtProfi(seite);
    await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.e = {
        ...job.e,
        codec: "hevc",
        start: 1,
        ordner: "/ziel",
        zusatz: "x",
        bildKopieren: true,
        ton: { ...job.e.ton, spuren: [1], pegel: [{ nr: 0, db: 6, rolle: "spiel" }] },
      };
      job.stufe = "archiv";
      zarvik.speichern({ vorgaben: { e: job.e, stufe: "archiv" } });
    }, id);
    await neuGeplant(seite, id, () => seite.click('[data-tun="zuruecksetzen"]'));
    const r = await seite.evaluate(
      (i) => ({
        e: zarvik.jobVon(i).e,
        stufe: zarvik.jobVon(i).stufe,
        vorgaben: zarvik.laden().vorgaben,
        standard: zarvik.standard().e,
      }),
      id,
    );
    assert.equal(r.vorgaben, null);
    assert.equal(r.stufe, "ausgewogen");
    assert.deepEqual(r.e.ton.pegel, [
      { nr: 0, db: 0, rolle: "mikro" },
      { nr: 1, db: 0, rolle: "musik" },
    ]);
    assert.deepEqual({ ...r.e, ton: { ...r.e.ton, pegel: [] } }, r.standard);
    assert.deepEqual(await toast(seite), { text: "Reset to the start settings.", rot: false });
    await ohneFehler(seite);
  });
});

describe("intro and outro", () => {
  let intro;
  before(() => {
    intro = videoMachen(stand.ordner, "intro <b>x.mp4", { sekunden: 1, groesse: "640x360" });
  });

  // Chooses the intro file through the dialog; the recorded dialog call.
  async function introWaehlen(seite, pfad) {
    const vorher = (await stand.aufrufe()).length;
    await stand.antwortenVorgeben([pfad]);
    await seite.click('[data-tun="clip-intro"]');
    await seite.waitForFunction(() => (zarvik.laden().clips ?? {}).intro);
    return (await stand.aufrufe()).slice(vorher).find((a) => a.name === "dialog.oeffnen");
  }

  test("a chosen clip is read, remembered and switched on, in English too", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const id = await gelesenerJob(seite);
    assert.equal(await seite.textContent(".clip:first-child .knopf"), "Choose Intro file …");
    const dialog = await introWaehlen(seite, intro);
    const endungen = await seite.evaluate(() => zarvik.VIDEO_ENDUNGEN);
    assert.deepEqual(dialog.args, {
      titel: "Choose Intro",
      mehrere: false,
      filter: [{ name: "Videos", endungen }],
    });
    await seite.waitForFunction(
      (i) => zarvik.jobVon(i).e.intro && zarvik.jobVon(i).plan.befehl.includes("intro"),
      id,
    );
    const r = await seite.evaluate(
      (i) => ({
        clip: zarvik.jobVon(i).e.intro,
        gemerkt: zarvik.laden().clips.intro,
        name: document.querySelector(".clipname").textContent,
        tooltip: document.querySelector(".clipname").title,
        eingeschleust: document.querySelectorAll(".clip b").length,
        zeile: document.querySelector(".clip .clipname + p").textContent,
        an: document.querySelector('[data-clip="intro"]').checked,
        meldung: document.getElementById("meldung").textContent,
      }),
      id,
    );
    assert.deepEqual(r.clip, r.gemerkt);
    assert.deepEqual(
      [r.clip.pfad, r.clip.breite, r.clip.hoehe, r.clip.ton],
      [intro, 640, 360, true],
    );
    assert.deepEqual([r.name, r.tooltip, r.eingeschleust], ["intro <b>x.mp4", intro, 0]);
    assert.equal(r.zeile, "1.0 s · 640×360 · with audio → fitted to 320×240");
    assert.equal(r.an, true);
    assert.equal(r.meldung, "Intro remembered and switched on for this video.");
    // With several tracks and no mixing the clips section says the audio is mixed.
    assert.ok(
      (await seite.textContent("#haupt")).includes(
        "With intro/outro the audio is mixed into one track",
      ),
    );
    // Off and on again: the remembered file is read anew.
    await neuGeplant(seite, id, () => seite.click('[data-clip="intro"]'));
    assert.equal((await settings(seite, id)).intro, null);
    await neuGeplant(seite, id, () => seite.click('[data-clip="intro"]'));
    assert.equal((await settings(seite, id)).intro.pfad, intro);
    await ohneFehler(seite);
  });

  test("a running job remembers the chosen clip but does not take it, and says so", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await seite.evaluate((i) => (zarvik.jobVon(i).status = "kodiert"), id);
    await introWaehlen(seite, intro);
    await seite.waitForFunction(() => document.querySelector(".clipname"));
    assert.equal((await settings(seite, id)).intro, null);
    assert.deepEqual(await toast(seite), {
      text: "Läuft gerade – erst abbrechen, dann ändern.",
      rot: true,
    });
    await ohneFehler(seite);
  });

  test("a remembered clip whose file is gone switches off and stays remembered", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const weg = videoMachen(stand.ordner, "weg.mp4", { sekunden: 1 });
    const id = await gelesenerJob(seite);
    await introWaehlen(seite, weg);
    await seite.waitForFunction((i) => zarvik.jobVon(i).e.intro, id);
    rmSync(weg);
    await neuGeplant(seite, id, () => seite.click('[data-clip="intro"]'));
    await seite.click('[data-clip="intro"]');
    await seite.waitForFunction(() =>
      document.getElementById("meldung").textContent.startsWith("Die Intro"),
    );
    assert.deepEqual(await toast(seite), {
      text: `Die Intro-Datei ist nicht mehr da: ${weg}`,
      rot: true,
    });
    assert.equal((await settings(seite, id)).intro, null);
    assert.equal(await seite.isChecked('[data-clip="intro"]'), false);
    assert.equal(await seite.evaluate(() => zarvik.laden().clips.intro.pfad), weg);
    await ohneFehler(seite);
  });

  test("after the analysis a clip of the defaults is read again from its file", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const weg = join(stand.ordner, "nie-da.mp4");
    await seite.evaluate(
      ([i, w]) => {
        const alt = { pfad: i, breite: 1, hoehe: 1, dauer: 99, ton: false, hdr: false };
        zarvik.speichern({
          clips: { intro: alt, outro: { ...alt, pfad: w } },
          vorgaben: { e: { intro: alt, outro: { ...alt, pfad: w } }, stufe: "ausgewogen" },
        });
      },
      [intro, weg],
    );
    const id = await seite.evaluate((p) => (zarvik.hinzufuegen([p]), zarvik.S.jobs[0].id), video);
    await seite.waitForFunction(
      (i) => zarvik.jobVon(i).e.intro?.breite === 640 && zarvik.jobVon(i).e.outro === null,
      id,
    );
    assert.deepEqual(await toast(seite), {
      text: `Die Outro-Datei ist nicht mehr da: ${weg}`,
      rot: true,
    });
    assert.equal(
      await seite.evaluate(
        () => zarvik.laden().clips.intro.dauer > 0.9 && zarvik.laden().clips.intro.dauer < 1.5,
      ),
      true,
    );
    await ohneFehler(seite);
  });

  test("an HDR source that keeps HDR disables the clip switches", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const hdr = videoMachen(stand.ordner, "hdr.mp4", { sekunden: 1, hdr: true });
    await seite.evaluate(
      (i) =>
        zarvik.speichern({
          clips: { intro: { pfad: i, breite: 640, hoehe: 360, dauer: 1, ton: true, hdr: false } },
        }),
      intro,
    );
    const id = await gelesenerJob(seite, hdr);
    const schalter = async () => [
      await seite.isDisabled('[data-clip="intro"]'),
      await neben(seite, "intro"),
    ];
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).info.hdr, id), true);
    assert.deepEqual(await schalter(), [
      true,
      "Geht bei HDR nur mit „In normales Bild umrechnen“.",
    ]);
    await neuGeplant(seite, id, () => seite.click('[data-tun="sdr"]'));
    assert.deepEqual(await schalter(), [
      false,
      "Wird passend gemacht: gleiche Auflösung und Bildrate wie das Video.",
    ]);
    await ohneFehler(seite);
  });
});

describe("the expert panel", () => {
  let quellen;
  before(() => {
    quellen = {
      h1080: videoMachen(stand.ordner, "h1080.mp4", { sekunden: 1, groesse: "1920x1080" }),
      h2160: videoMachen(stand.ordner, "h2160.mp4", { sekunden: 1, groesse: "3840x2160" }),
      h480: videoMachen(stand.ordner, "h480.mp4", { sekunden: 1, groesse: "640x480" }),
      f5994: videoMachen(stand.ordner, "f5994.mp4", { sekunden: 1, rate: "60000/1001" }),
      f60: videoMachen(stand.ordner, "f60.mp4", { sekunden: 1, rate: "60" }),
    };
  });

  const auswahl = [
    { quelle: "h1080", name: "hoeheMax", labels: ["Original (1080p)", "720p", "480p"] },
    {
      quelle: "h2160",
      name: "hoeheMax",
      labels: ["Original (2160p)", "1440p", "1080p", "720p", "480p"],
    },
    { quelle: "h480", name: "hoeheMax", labels: ["Original (480p)"] },
    { quelle: "f5994", name: "fpsMax", labels: ["Original (59,94)", "50", "30", "25"] },
    { quelle: "f60", name: "fpsMax", labels: ["Original (60,00)", "50", "30", "25"] },
    { quelle: "h480", name: "fpsMax", labels: ["Original (25,00)"] },
  ];
  test("heights and frame rates below the source's", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await ansichtProfi(seite);
    for (const fall of auswahl) {
      await gelesenerJob(seite, quellen[fall.quelle]);
      assert.deepEqual(
        (await wahlStand(seite, fall.name)).map(([t]) => t),
        fall.labels,
        fall.quelle,
      );
    }
    // A chosen height reaches the plan.
    const id = await seite.evaluate(
      (p) => zarvik.S.jobs.find((j) => j.pfad === p).id,
      quellen.h2160,
    );
    await seite.evaluate((i) => ((zarvik.S.aktiv = i), zarvik.zeichne()), id);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="hoeheMax"][data-wert="1440"]`));
    assert.deepEqual(
      await seite.evaluate((i) => [zarvik.jobVon(i).e.hoeheMax, zarvik.jobVon(i).plan.hoehe], id),
      [1440, 1440],
    );
    await ohneFehler(seite);
  });

  test("keyframes follow the scenario until set, and go back by the link", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    const skala = () =>
      seite.evaluate(() => {
        const el = document.querySelector('[data-regler="keyintSek"]');
        const zeile = el.closest(".profi-zeile");
        return [
          el.value,
          zeile.querySelector("output").textContent,
          zeile.querySelector(".skala").textContent,
        ];
      });
    assert.deepEqual(await skala(), ["5", "5 s", "1 sfrom scenario20 s"]);
    await neuGeplant(seite, id, () => reglerLassen(seite, "keyintSek", 8));
    assert.deepEqual(await skala(), ["8", "8 s", "1 sScenario value (5 s)20 s"]);
    assert.equal((await settings(seite, id)).keyintSek, 8);
    assert.match(
      await seite.evaluate((i) => zarvik.jobVon(i).plan.befehl, id),
      /(keyint=|-g )200\b/,
    );
    await neuGeplant(seite, id, () => seite.click('[data-zurueck="keyintSek"]'));
    assert.equal((await settings(seite, id)).keyintSek, null);
    assert.deepEqual(await skala(), ["5", "5 s", "1 sfrom scenario20 s"]);
    // Another scenario has its own value; a value equal to it is still an explicit one.
    await neuGeplant(seite, id, () => seite.click(`[data-setze="szenario"][data-wert='"ruhig"']`));
    assert.deepEqual(await skala(), ["10", "10 s", "1 sfrom scenario20 s"]);
    await neuGeplant(seite, id, () => reglerLassen(seite, "keyintSek", 10));
    assert.equal((await settings(seite, id)).keyintSek, 10);
    await ohneFehler(seite);
  });

  test("the trim fields read times and refuse what is none or outside the video", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite, zweiMinuten);
    await ansichtProfi(seite);
    assert.equal(await seite.getAttribute('[data-zeit="ende"]', "placeholder"), "2:00");
    for (const text of ["2:30", "a:10", "-5"]) {
      await eintippen(seite, '[data-zeit="ende"]', text);
      assert.deepEqual(
        await toast(seite),
        {
          text: "Zeit bitte als Minuten:Sekunden, z. B. 2:30 – und innerhalb von 2:00.",
          rot: true,
        },
        text,
      );
      assert.equal(await seite.inputValue('[data-zeit="ende"]'), "", text);
      assert.equal((await settings(seite, id)).ende, null, text);
    }
    await neuGeplant(seite, id, () => eintippen(seite, '[data-zeit="start"]', "0:10,5"));
    await neuGeplant(seite, id, () => eintippen(seite, '[data-zeit="ende"]', "1:30"));
    assert.deepEqual(
      [(await settings(seite, id)).start, (await settings(seite, id)).ende],
      [10.5, 90],
    );
    assert.equal(await seite.inputValue('[data-zeit="ende"]'), "1:30");
    await neuGeplant(seite, id, () => eintippen(seite, '[data-zeit="start"]', " "));
    assert.equal((await settings(seite, id)).start, null);
    await ohneFehler(seite);
  });

  test("the name addition loses forbidden characters and is cut to 60 code points", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    assert.equal(await seite.getAttribute("[data-zusatz]", "placeholder"), "(Zarvik AV1)");
    const faelle = [
      ["a/b:c*d", "abcd"],
      ['x\\y?"<>|z', "xyz"],
      ["€".repeat(70), "€".repeat(60)],
      ["😀".repeat(70), "😀".repeat(60)],
    ];
    for (const [text, erwartet] of faelle) {
      await neuGeplant(seite, id, () => eintippen(seite, "[data-zusatz]", text));
      assert.equal((await settings(seite, id)).zusatz, erwartet, text);
      assert.equal(await seite.inputValue("[data-zusatz]"), erwartet);
    }
    assert.ok(
      (await seite.evaluate((i) => zarvik.jobVon(i).plan.zielpfad, id)).endsWith(
        "😀".repeat(60) + ".mp4",
      ),
    );
    await neuGeplant(seite, id, () => seite.click(`[data-setze="codec"][data-wert='"hevc"']`));
    assert.equal(await seite.getAttribute("[data-zusatz]", "placeholder"), "(Zarvik HEVC)");
    await ohneFehler(seite);
  });

  test("H.264 disables the 10-bit switch and keeps its state", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    const zehnBit = () =>
      seite.evaluate(() => {
        const el = document.querySelector('[data-schalter="zehnBit"]');
        return [el.checked, el.disabled, el.parentElement.textContent];
      });
    await neuGeplant(seite, id, () => seite.click('[data-schalter="zehnBit"]'));
    assert.deepEqual(await zehnBit(), [false, false, "10 Bit"]);
    await neuGeplant(seite, id, () => seite.click('[data-schalter="zehnBit"]'));
    await neuGeplant(seite, id, () => seite.click(`[data-setze="codec"][data-wert='"h264"']`));
    assert.deepEqual(await zehnBit(), [true, true, "10 Bit (geht mit H.264 nicht)"]);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="codec"][data-wert='"av1"']`));
    assert.deepEqual(await zehnBit(), [true, false, "10 Bit"]);
    assert.equal((await settings(seite, id)).zehnBit, true);
    await ohneFehler(seite);
  });

  test("container, subtitles and interlacing through their choices", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    await seite.evaluate((i) => (zarvik.jobVon(i).ergebnis = { q: 30, punkte: [], proben: 3 }), id);
    await neuGeplant(seite, id, () => seite.click(`[data-setze="behaelter"][data-wert='"mkv"']`));
    // The container is a file change: the estimate stays.
    assert.deepEqual(
      await seite.evaluate((i) => [zarvik.jobVon(i).e.behaelter, zarvik.jobVon(i).ergebnis?.q], id),
      ["mkv", 30],
    );
    // This source has no subtitle streams, so there is nothing to keep.
    assert.equal(await seite.$('[data-schalter="untertitel"]'), null);
    await seite.evaluate((i) => ((zarvik.jobVon(i).info.untertitel = 2), zarvik.zeichne()), id);
    assert.equal(
      await seite.textContent('label:has([data-schalter="untertitel"])'),
      "Untertitel übernehmen (2)",
    );
    await neuGeplant(seite, id, () => seite.click(`[data-setze="entflechten"][data-wert="false"]`));
    assert.equal((await settings(seite, id)).entflechten, false);
    await ohneFehler(seite);
  });

  test("the folder from the dialog, shown escaped, and back next to the original", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    const ordner = join(stand.ordner, "<b>ziel");
    const vorher = (await stand.aufrufe()).length;
    await stand.antwortenVorgeben([ordner, null]);
    await neuGeplant(seite, id, () => seite.click('[data-tun="ordner"]'));
    const aufruf = (await stand.aufrufe()).slice(vorher).find((a) => a.name === "dialog.oeffnen");
    assert.deepEqual(aufruf.args, { titel: "Wohin sollen die fertigen Videos?", ordner: true });
    assert.equal((await settings(seite, id)).ordner, ordner);
    assert.equal(await seite.textContent(".profi .ordner"), ordner);
    assert.equal(
      await seite.evaluate(
        () => document.querySelectorAll("#haupt .ordner b, #haupt .ziel b").length,
      ),
      0,
    );
    assert.ok((await seite.textContent(".ziel")).includes(ordner + "/"));
    assert.equal(await seite.textContent('[data-tun="ordner"]'), "Anderer Ordner …");
    // A cancelled dialog changes nothing.
    await seite.evaluate((i) => zarvik.ordnerWaehlen(zarvik.jobVon(i)), id);
    assert.equal((await settings(seite, id)).ordner, ordner);
    await neuGeplant(seite, id, () => seite.click('[data-tun="ordnerweg"]'));
    assert.equal((await settings(seite, id)).ordner, null);
    assert.equal(await seite.textContent(".profi .ordner"), "Neben dem Original");
    await ohneFehler(seite);
  });

  for (const sprache of ["de-DE", "en-US"]) {
    test(`the command line is the plan's, and a change plans anew (${sprache})`, async () => {
      const seite = await seiteMitSprache(browser, stand, { sprache });
      const id = await gelesenerJob(seite);
      await ansichtProfi(seite);
      const vergleich = () =>
        seite.evaluate(async (i) => {
          const job = zarvik.jobVon(i);
          const frisch = await zarvik.rufe("planen", { info: job.info, e: job.e });
          return [document.querySelector(".profi pre.befehl").textContent, frisch.befehl];
        }, id);
      const [gezeigt, befehl] = await vergleich();
      assert.equal(gezeigt, befehl);
      assert.ok(befehl.includes("<i>probe.mp4"), befehl);
      assert.equal(await seite.evaluate(() => document.querySelectorAll(".profi pre i").length), 0);
      await neuGeplant(seite, id, () => reglerLassen(seite, "keyintSek", 8));
      const [neu, neuBefehl] = await vergleich();
      assert.equal(neu, neuBefehl);
      assert.notEqual(neu, gezeigt);
      assert.equal(
        await seite.textContent(".profi summary b"),
        sprache === "de-DE" ? "Profi-Einstellungen" : "Pro settings",
      );
      assert.equal(
        await seite.textContent(".befehl-block summary"),
        sprache === "de-DE" ? "ffmpeg-Befehl ansehen" : "Show ffmpeg command",
      );
      // Every group's "?" buttons open entries the help table has, in the page's language.
      const hilfen = await seite.evaluate(() =>
        [...document.querySelectorAll(".profi [data-hilfe]")].map((b) => [
          b.dataset.hilfe,
          b.getAttribute("aria-label").includes(zarvik.HILFE[b.dataset.hilfe][0]),
        ]),
      );
      assert.deepEqual(
        hilfen,
        [
          "qmodus",
          "vmaf",
          "aufloesung",
          "fps",
          "zehnbit",
          "zeilen",
          "gruendlich",
          "keyint",
          "lookahead",
          "aq",
          "schnitt",
          "behaelter",
          "ordner",
        ].map((k) => [k, true]),
      );
      await ohneFehler(seite);
    });
  }

  test("a slider shows its position while dragged and changes nothing before it is let go", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    const r = await seite.evaluate((i) => {
      const el = document.querySelector('[data-regler="lookahead"]');
      el.value = "44";
      el.dispatchEvent(new Event("input", { bubbles: true }));
      return [el.parentElement.querySelector("output").textContent, zarvik.jobVon(i).e.lookahead];
    }, id);
    assert.deepEqual(r, ["44", null]);
    await ohneFehler(seite);
  });

  test("the measured points show under the groups once there is an estimate", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const id = await gelesenerJob(seite);
    await ansichtProfi(seite);
    assert.equal(await seite.$(".profi .kurve, .profi h3 + p"), null);
    await seite.evaluate((i) => {
      zarvik.jobVon(i).ergebnis = { q: 31, proben: 3, punkte: [], vmaf: 0, vmafMin: 0, ziel: 95 };
      zarvik.zeichne();
    }, id);
    const texte = await seite.evaluate(() =>
      [...document.querySelectorAll(".profi h3")].map((h) => h.textContent),
    );
    assert.equal(texte.at(-1), "Measurement");
    assert.ok((await seite.textContent(".profi")).includes("Measured on 3 samples: value 31."));
    await ohneFehler(seite);
  });
});

test("a saving of 0 % carries the minus sign in the result box, the queue line and the bar", async () => {
  const seite = await seiteMitSprache(browser, stand);
  const id = await gelesenerJob(seite);
  const r = await seite.evaluate((i) => {
    const job = zarvik.jobVon(i);
    const faelle = [job.info.groesse, job.info.groesse * 1.004, job.info.groesse * 0.996];
    return faelle.map((bytes) => {
      Object.assign(job, {
        status: "fertig",
        fertig: { pfad: "/aus/<b>x.mp4", bytes: Math.round(bytes) },
      });
      zarvik.zeichne();
      return [
        document.querySelector(".ergebnis .gross").textContent,
        document.querySelector(".job-status").textContent.replace(/^.*\(/, "("),
        document.querySelector(".ersparnis").textContent,
        document.querySelector(".ergebnis .pfad").textContent,
      ];
    });
  }, id);
  for (const zeile of r) assert.deepEqual(zeile, ["−0 %", "(−0 %)", "−0 %", "/aus/<b>x.mp4"]);
  await ohneFehler(seite);
});

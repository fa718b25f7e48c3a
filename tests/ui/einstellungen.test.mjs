// A job's settings in Chromium against the test host and the real core: the defaults of a new
// job, the device by capability, the range of a fixed value, and the one way a setting changes.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { karteVorgeben, ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;
let stand;
let video;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  video = videoMachen(stand.ordner, "probe.mp4");
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
});

const NVENC = { av1Nvenc: true, hevcNvenc: true, h264Nvenc: true, nvenc10bit: true };

const GRUND = {
  codec: "av1",
  geraet: "gpu",
  szenario: "normal",
  qualitaet: { art: "ziel", vmaf: 95 },
  hoeheMax: null,
  fpsMax: null,
  zehnBit: true,
  gruendlichkeit: 7,
  keyintSek: null,
  lookahead: null,
  aqStaerke: null,
  hdrZuSdr: false,
  entflechten: null,
  ton: { modus: "original", kbps: 256, spuren: [], mischen: false, pegel: [] },
  start: null,
  ende: null,
  behaelter: "mp4",
  untertitel: false,
  ordner: null,
  zusatz: "",
  intro: null,
  outro: null,
  bildKopieren: false,
};

// A job of the real clip, read and planned by the core; its id.
async function gelesenerJob(seite, pfad = video) {
  const id = await seite.evaluate((p) => {
    zarvik.hinzufuegen([p]);
    return zarvik.S.jobs.at(-1).id;
  }, pfad);
  await seite.waitForFunction((i) => zarvik.jobVon(i)?.plan, id);
  return id;
}

describe("defaults of a new job", () => {
  test("with nothing stored and an NVIDIA card: exactly the built-in defaults", async () => {
    const seite = await seiteMitSprache(browser, stand, { vorher: (s) => karteVorgeben(s, NVENC) });
    assert.deepEqual(await seite.evaluate(() => zarvik.standard()), {
      e: GRUND,
      stufe: "ausgewogen",
    });
    await ohneFehler(seite);
  });

  test("on this machine without NVENC a new job encodes on the processor", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const { kann, e } = await seite.evaluate(() => ({
      kann: zarvik.kann(),
      e: zarvik.standard().e,
    }));
    assert.equal(kann.av1Nvenc, false);
    assert.equal(kann.svtav1, true);
    assert.deepEqual(e, { ...GRUND, geraet: "cpu" });
    await ohneFehler(seite);
  });

  const geraete = [
    {
      name: "NVENC only for H.264, no SVT-AV1: AV1 stays on the card",
      kann: { ...NVENC, av1Nvenc: false, hevcNvenc: false, svtav1: false },
      codec: "av1",
      geraet: "gpu",
      erwartet: "gpu",
    },
    {
      name: "a stored processor choice for a codec only the card has moves to the card",
      kann: { ...NVENC, x265: false },
      codec: "hevc",
      geraet: "cpu",
      erwartet: "gpu",
    },
    {
      name: "a stored card choice for H.264 without NVENC moves to the processor",
      kann: {},
      codec: "h264",
      geraet: "gpu",
      erwartet: "cpu",
    },
  ];
  for (const fall of geraete) {
    test(fall.name, async () => {
      const seite = await seiteMitSprache(browser, stand, {
        vorher: (s) => karteVorgeben(s, fall.kann),
      });
      const e = await seite.evaluate(({ codec, geraet }) => {
        zarvik.speichern({ vorgaben: { e: { codec, geraet }, stufe: "makellos" } });
        return zarvik.standard();
      }, fall);
      assert.deepEqual([e.e.codec, e.e.geraet, e.stufe], [fall.codec, fall.erwartet, "makellos"]);
      await ohneFehler(seite);
    });
  }

  test("remembered defaults carry over, except trim, picture copy and the tracks", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const r = await seite.evaluate(() => {
      const gemerkt = {
        ...zarvik.standard().e,
        codec: "hevc",
        start: 30,
        ende: 90,
        bildKopieren: true,
        ordner: "/ziel",
        zusatz: "klein",
        hoeheMax: 720,
        unbekannt: 1,
      };
      gemerkt.ton = {
        modus: "aac",
        kbps: 160,
        spuren: [0, 2],
        mischen: true,
        pegel: [{ nr: 0, db: 3, rolle: "mikro" }],
      };
      zarvik.speichern({ vorgaben: { e: gemerkt, stufe: "archiv" } });
      const erster = zarvik.standard();
      erster.e.ton.kbps = 999; // a copy: the next job does not see it
      return [erster, zarvik.standard()];
    });
    for (const neu of r.slice(1)) {
      assert.deepEqual(neu.e, {
        ...GRUND,
        geraet: "cpu",
        codec: "hevc",
        ordner: "/ziel",
        zusatz: "klein",
        hoeheMax: 720,
        unbekannt: 1,
        ton: { modus: "aac", kbps: 160, spuren: [], mischen: true, pegel: [] },
      });
      assert.equal(neu.stufe, "archiv");
    }
    await ohneFehler(seite);
  });

  test("a remembered size limit the source does not reach is cleared when it is read", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await seite.evaluate(() =>
      zarvik.speichern({ vorgaben: { e: { hoeheMax: 240, fpsMax: 30 }, stufe: "ausgewogen" } }),
    );
    const id = await gelesenerJob(seite);
    assert.deepEqual(
      await seite.evaluate(
        (i) => [
          zarvik.jobVon(i).e.hoeheMax,
          zarvik.jobVon(i).e.fpsMax,
          zarvik.jobVon(i).info.hoehe,
        ],
        id,
      ),
      [null, null, 240],
    );
    await ohneFehler(seite);
  });
});

test("the range of a fixed quality value per codec and device", async () => {
  const seite = await seiteMitSprache(browser, stand);
  const faelle = [
    ["av1", "gpu", [14, 48, 30]],
    ["av1", "cpu", [16, 55, 32]],
    ["hevc", "gpu", [14, 40, 26]],
    ["hevc", "cpu", [14, 38, 24]],
    ["h264", "gpu", [14, 38, 24]],
    ["h264", "cpu", [14, 36, 22]],
    ["vp9", "cpu", [14, 48, 30]],
    ["av1", "tpu", [14, 48, 30]],
  ];
  for (const [codec, geraet, erwartet] of faelle)
    assert.deepEqual(
      await seite.evaluate(([c, g]) => zarvik.qBereich(c, g), [codec, geraet]),
      erwartet,
    );
  await ohneFehler(seite);
});

describe("changing a setting", () => {
  test("each kind keeps or drops the estimate, readies a finished job and plans again", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    const faelle = [
      { art: "bild", status: "bereit", behaelter: "mkv", ergebnis: null },
      { art: "ton", status: "fertig", behaelter: "mp4", ergebnis: { q: 30 } },
      { art: "datei", status: "fertig", behaelter: "mkv", ergebnis: { q: 30 } },
      { art: "datei", status: "fehler", behaelter: "mp4", ergebnis: { q: 30 } },
      { art: "bild", status: "abgebrochen", behaelter: "mkv", ergebnis: null },
    ];
    for (const fall of faelle) {
      const r = await seite.evaluate(
        async ({ i, fallImTest }) => {
          const job = zarvik.jobVon(i);
          Object.assign(job, {
            status: fallImTest.status,
            ergebnis: { q: 30 },
            fertig: { pfad: "/x", bytes: 1 },
            fehler: "alt",
          });
          const alt = job.plan;
          const gemacht = zarvik.aendern(
            job,
            (e) => (e.behaelter = fallImTest.behaelter),
            fallImTest.art,
          );
          for (let n = 0; n < 500 && job.plan === alt; n++)
            await new Promise((f) => setTimeout(f, 10));
          return {
            gemacht,
            ergebnis: job.ergebnis,
            status: job.status,
            fertig: job.fertig,
            fehler: job.fehler,
            ziel: job.plan.zielpfad,
          };
        },
        { i: id, fallImTest: fall },
      );
      assert.equal(r.gemacht, true);
      assert.deepEqual(r.ergebnis, fall.ergebnis, fall.art);
      assert.equal(r.status, "bereit");
      // Only a finished, failed or cancelled job loses its result and error.
      if (fall.status !== "bereit") assert.deepEqual([r.fertig, r.fehler], [null, null]);
      else assert.deepEqual([r.fertig, r.fehler], [{ pfad: "/x", bytes: 1 }, "alt"]);
      assert.ok(r.ziel.endsWith("probe (Zarvik AV1)." + fall.behaelter), r.ziel);
    }
    await ohneFehler(seite);
  });

  test("an audio change with measurements asks for a fresh loudness report", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    const rufe = await seite.evaluate(async (i) => {
      const gerufen = [];
      const echt = zarvik.kernruf.rufe;
      zarvik.kernruf.rufe = (name, args) => (
        gerufen.push([name, structuredClone(args)]),
        echt(name, args)
      );
      const job = zarvik.jobVon(i);
      job.mess = [{ nr: 0, integriert: -20, sekunden: [-20, -21, -19], aktiv: 3, spitze: -3 }];
      zarvik.aendern(job, (e) => (e.ton.pegel = [{ nr: 0, db: 4, rolle: "mikro" }]), "ton");
      zarvik.aendern(job, (e) => (e.hoeheMax = 120), "bild");
      zarvik.kernruf.rufe = echt;
      return gerufen.map(([name, args]) => (name === "planen" ? [name] : [name, args]));
    }, id);
    assert.deepEqual(rufe, [
      [
        "ton_bericht",
        {
          mess: [{ nr: 0, integriert: -20, sekunden: [-20, -21, -19], aktiv: 3, spitze: -3 }],
          pegel: [{ nr: 0, db: 4, rolle: "mikro" }],
          gewaehlt: [0],
        },
      ],
      ["planen"],
      ["planen"],
    ]);
    await ohneFehler(seite);
  });

  for (const status of ["sucht", "kodiert"]) {
    test(`refused while the job ${status === "sucht" ? "searches" : "encodes"}: nothing changes`, async () => {
      const seite = await seiteMitSprache(browser, stand);
      const id = await gelesenerJob(seite);
      const r = await seite.evaluate(
        async ({ i, s }) => {
          const job = zarvik.jobVon(i);
          Object.assign(job, { status: s, ergebnis: { q: 30 } });
          zarvik.S.aktiv = i;
          const vorher = JSON.stringify(job);
          const gerufen = [];
          const echt = zarvik.kernruf.rufe;
          zarvik.kernruf.rufe = (name, args) => (gerufen.push(name), echt(name, args));
          const gemacht = zarvik.aendern(job, (e) => (e.codec = "h264"), "bild");
          zarvik.setzen(job, "codec", "hevc");
          zarvik.stufeWaehlen(job, "archiv");
          zarvik.zuruecksetzenAuf(job, "gruendlichkeit");
          zarvik.kernruf.rufe = echt;
          return {
            gemacht,
            gleich: JSON.stringify(job) === vorher,
            gerufen,
            meldung: document.getElementById("meldung").textContent,
            rot: document.getElementById("meldung").classList.contains("rot"),
          };
        },
        { i: id, s: status },
      );
      assert.deepEqual(r, {
        gemacht: false,
        gleich: true,
        gerufen: [],
        meldung: "Läuft gerade – erst abbrechen, dann ändern.",
        rot: true,
      });
      await ohneFehler(seite);
    });
  }

  test("a plan lands on its own job after the selection moved on", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const zweites = videoMachen(stand.ordner, "zweites.mp4");
    const a = await gelesenerJob(seite);
    const b = await gelesenerJob(seite, zweites);
    const r = await seite.evaluate(
      async ({ idA, idB }) => {
        zarvik.S.aktiv = idA;
        const planB = zarvik.jobVon(idB).plan;
        const warten = zarvik.planen(
          Object.assign(zarvik.jobVon(idA), { e: { ...zarvik.jobVon(idA).e, behaelter: "mkv" } }),
        );
        zarvik.S.aktiv = idB;
        zarvik.zeichne();
        await warten;
        return {
          a: zarvik.jobVon(idA).plan.zielpfad,
          b: zarvik.jobVon(idB).plan === planB,
          kopf: document.querySelector("#haupt h1").textContent,
        };
      },
      { idA: a, idB: b },
    );
    assert.ok(r.a.endsWith("probe (Zarvik AV1).mkv"), r.a);
    assert.equal(r.b, true);
    assert.equal(r.kopf, "zweites.mp4");
    await ohneFehler(seite);
  });

  test("a failed plan shows its error and keeps the former plan", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesenerJob(seite);
    const r = await seite.evaluate(async (i) => {
      const job = zarvik.jobVon(i);
      const alt = job.plan;
      job.e.qualitaet = { art: "fest" }; // no value: the core refuses the settings
      await zarvik.planen(job);
      return {
        gleich: job.plan === alt,
        meldung: document.getElementById("meldung").textContent,
        rot: document.getElementById("meldung").classList.contains("rot"),
      };
    }, id);
    assert.equal(r.gleich, true);
    assert.equal(r.rot, true);
    assert.match(r.meldung, /qualitaet|wert/);
    await ohneFehler(seite);
  });

  test("choices through their buttons: device follows the codec, a fixed value its range", async () => {
    const seite = await seiteMitSprache(browser, stand, {
      vorher: (s) => karteVorgeben(s, { ...NVENC, av1Nvenc: true, hevcNvenc: true, x265: false }),
    });
    const id = await gelesenerJob(seite);
    const klick = (attr) =>
      seite.evaluate(
        ([i, a]) => {
          document
            .getElementById("haupt")
            .insertAdjacentHTML("beforeend", `<button id="w" ${a}>w</button>`);
          document.getElementById("w").click();
          document.getElementById("w").remove();
          const j = zarvik.jobVon(i);
          return { codec: j.e.codec, geraet: j.e.geraet, q: j.e.qualitaet, stufe: j.stufe };
        },
        [id, attr],
      );
    await seite.evaluate((i) => ((zarvik.S.aktiv = i), (zarvik.jobVon(i).e.geraet = "gpu")), id);
    assert.deepEqual(await klick(`data-setze="qart" data-wert='"fest"'`), {
      codec: "av1",
      geraet: "gpu",
      q: { art: "fest", wert: 30 },
      stufe: "ausgewogen",
    });
    assert.deepEqual(await klick(`data-setze="codec" data-wert='"hevc"'`), {
      codec: "hevc",
      geraet: "gpu",
      q: { art: "fest", wert: 26 },
      stufe: "ausgewogen",
    });
    assert.deepEqual(await klick(`data-setze="codec" data-wert='"h264"'`), {
      codec: "h264",
      geraet: "gpu",
      q: { art: "fest", wert: 24 },
      stufe: "ausgewogen",
    });
    assert.deepEqual(await klick(`data-setze="geraet" data-wert='"cpu"'`), {
      codec: "h264",
      geraet: "cpu",
      q: { art: "fest", wert: 22 },
      stufe: "ausgewogen",
    });
    // HEVC has no processor encoder here: the device moves to the card.
    assert.deepEqual(await klick(`data-setze="codec" data-wert='"hevc"'`), {
      codec: "hevc",
      geraet: "gpu",
      q: { art: "fest", wert: 26 },
      stufe: "ausgewogen",
    });
    assert.deepEqual(await klick(`data-stufe="makellos"`), {
      codec: "hevc",
      geraet: "gpu",
      q: { art: "ziel", vmaf: 96.5 },
      stufe: "makellos",
    });
    // A fixed value starts at the estimate's value when there is one.
    await seite.evaluate((i) => (zarvik.jobVon(i).ergebnis = { q: 33 }), id);
    assert.deepEqual((await klick(`data-setze="qart" data-wert='"fest"'`)).q, {
      art: "fest",
      wert: 33,
    });
    assert.deepEqual((await klick(`data-setze="qart" data-wert='"ziel"'`)).q, {
      art: "ziel",
      vmaf: 96.5,
    });
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).ergebnis, id), null);
    await ohneFehler(seite);
  });
});

// The audio panel in Chromium against the test host and the real core: the role guess, the track
// choice, the verdicts and the curves' pixels as tables, then a three-track clip measured with
// Debian's ffmpeg, "voice up front", cancelling, the gain slider and the track controls.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { mehrspurVideo, ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;
let stand;
let drei;
let eins;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  drei = mehrspurVideo(stand.ordner, "drei.mkv");
  eins = videoMachen(stand.ordner, "eins.mp4");
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
});

// Adds the video and waits for its plan and, with several tracks, its measurement and report.
async function gelesen(seite, pfad) {
  const id = await seite.evaluate((p) => (zarvik.hinzufuegen([p]), zarvik.S.jobs.at(-1).id), pfad);
  await seite.waitForFunction(
    (i) => {
      const job = zarvik.jobVon(i);
      return job?.plan && ((job.info.ton ?? []).length < 2 || job.bericht);
    },
    id,
    { timeout: 120000 },
  );
  return id;
}

// Every command the page calls from now on, with its arguments, and every toast.
function mitschreiben(seite) {
  return seite.evaluate(() => {
    window.gerufen = [];
    const echt = zarvik.kernruf.rufe;
    zarvik.kernruf.rufe = (name, args) => (window.gerufen.push([name, args]), echt(name, args));
    window.toasts = [];
    new MutationObserver(() =>
      window.toasts.push(document.getElementById("meldung").textContent),
    ).observe(document.getElementById("meldung"), {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
}

const namen = (seite) => seite.evaluate(() => window.gerufen.map(([n]) => n));

describe("tables", () => {
  test("the role guessed from a track's title", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const faelle = [
      ["Mic/Aux", "mikro"],
      ["Headset", "mikro"],
      ["Andere Stimmen", "mikro"], // "stimme" of the first list matches first
      ["Discord", "stimmen"],
      ["TeamSpeak 3", "stimmen"],
      ["Spotify", "musik"],
      ["Desktop Audio", "spiel"],
      ["Game Capture", "spiel"],
      ["Spiel-Chat", "stimmen"], // the second list comes before the fourth
      ["Track 2", ""],
      ["", ""],
      [null, ""],
    ];
    const r = await seite.evaluate((f) => f.map(([t]) => zarvik.rolleRaten(t)), faelle);
    assert.deepEqual(
      r,
      faelle.map(([, rolle]) => rolle),
    );
    await ohneFehler(seite);
  });

  test("the chosen tracks, and the check boxes writing the list back", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, drei);
    const faelle = [
      [[], [0, 1, 2]],
      [
        [2, 0],
        [0, 2],
      ],
      [[1], [1]],
      [[-1], []],
      [[7], []],
    ];
    const r = await seite.evaluate(
      ({ i, f }) => {
        const job = zarvik.jobVon(i);
        return f.map(([spuren]) =>
          zarvik.gewaehlt({ ...job, e: { ...job.e, ton: { ...job.e.ton, spuren } } }),
        );
      },
      { i: id, f: faelle },
    );
    assert.deepEqual(
      r,
      faelle.map(([, g]) => g),
    );

    await mitschreiben(seite);
    const spuren = () => seite.evaluate((i) => zarvik.jobVon(i).e.ton.spuren, id);
    const kasten = (nr) => seite.locator(`[data-spur="${nr}"]`);
    await kasten(0).uncheck();
    assert.deepEqual(await spuren(), [1, 2]);
    await kasten(1).uncheck();
    await kasten(2).uncheck();
    assert.deepEqual(await spuren(), [-1]);
    // The panel is drawn again when the plan without tracks has come.
    await seite.waitForFunction((i) => zarvik.jobVon(i).plan.ton.spuren.length === 0, id);
    const stumm = await seite.evaluate(() => ({
      toast: document.getElementById("meldung").textContent,
      rot: document.getElementById("meldung").classList.contains("rot"),
      aus: [...document.querySelectorAll(".spur")].map((s) => s.classList.contains("ist-aus")),
      wird: [...document.querySelectorAll(".spur-wird")].map((s) => s.textContent),
      vorn: document.querySelector('[data-tun="stimmevorn"]'),
      plan: window.gerufen.filter(([n]) => n === "planen").at(-1)[1].e.ton.spuren,
    }));
    assert.deepEqual(stumm, {
      toast: "Keine Spur gewählt – das Video wird stumm.",
      rot: false,
      aus: [true, true, true],
      wird: ["weggelassen", "weggelassen", "weggelassen"],
      vorn: null,
      plan: [-1],
    });
    await kasten(1).check();
    assert.deepEqual(await spuren(), [1]);
    await kasten(0).check();
    await kasten(2).check();
    assert.deepEqual(await spuren(), []);
    await ohneFehler(seite);
  });

  test("the report's verdict and parts", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, drei);
    const b = (werte) => ({
      abstand: null,
      abstandKnapp: null,
      sprechSek: 0,
      gesamt: -70,
      lautSek: 0,
      ...werte,
    });
    const tipp = " – „Stimme vorn“ stellt das richtig ein";
    const faelle = [
      // [report, roles of the three tracks, expected class, expected text]
      [
        b({ abstand: 12, abstandKnapp: 8 }),
        ["mikro"],
        "ist-gut",
        "✓ Stimme gut verständlich · Beim Sprechen im Mittel 12 dB über dem Rest, an den knappsten Stellen 8 dB",
      ],
      [
        b({ abstand: 10, abstandKnapp: 5 }),
        ["mikro"],
        "ist-knapp",
        "Stimme eher knapp · Beim Sprechen im Mittel 10 dB über dem Rest, an den knappsten Stellen 5 dB" +
          tipp,
      ],
      [
        b({ abstand: 9.4, abstandKnapp: 7 }),
        ["mikro"],
        "ist-knapp",
        "Stimme eher knapp · Beim Sprechen im Mittel 9 dB über dem Rest, an den knappsten Stellen 7 dB" +
          tipp,
      ],
      [
        b({ abstand: 4, abstandKnapp: -2.6 }),
        ["mikro"],
        "ist-schlecht",
        "Stimme zu leise · Beim Sprechen im Mittel 4 dB über dem Rest, an den knappsten Stellen −3 dB" +
          tipp,
      ],
      [b({}), ["mikro"], "ist-gut", "Auf der Mikrofonspur ist kaum Sprache zu hören."],
      [
        b({}),
        [],
        "ist-knapp",
        "Welche Spur ist dein Mikrofon? Dann kann „Stimme vorn“ sie verlässlich vorn halten.",
      ],
      [
        b({ gesamt: -12 }),
        ["mikro"],
        "ist-gut",
        "Auf der Mikrofonspur ist kaum Sprache zu hören. · Gesamt ≈ −12 LUFS (laut)",
      ],
      [
        b({ gesamt: -16.4 }),
        ["mikro"],
        "ist-gut",
        "Auf der Mikrofonspur ist kaum Sprache zu hören. · Gesamt ≈ −16 LUFS",
      ],
      [
        b({ gesamt: -22 }),
        ["mikro"],
        "ist-gut",
        "Auf der Mikrofonspur ist kaum Sprache zu hören. · Gesamt ≈ −22 LUFS (eher leise; üblich sind −14 bis −16)",
      ],
      [b({ lautSek: 3 }), ["mikro"], "ist-gut", "Auf der Mikrofonspur ist kaum Sprache zu hören."],
      [
        b({ lautSek: 4 }),
        ["mikro"],
        "ist-gut",
        "Auf der Mikrofonspur ist kaum Sprache zu hören. · An 4 Sekunden fängt der Begrenzer Spitzen ab, damit nichts verzerrt",
      ],
    ];
    const r = await seite.evaluate(
      ({ i, f }) => {
        const job = zarvik.jobVon(i);
        const box = (html) => {
          const d = document.createElement("div");
          d.innerHTML = html;
          return d.firstElementChild;
        };
        const zeilen = f.map(([bericht, rollen]) => {
          const pegel = job.info.ton.map((t, n) => ({ nr: t.nr, db: 0, rolle: rollen[n] ?? "" }));
          const el = box(
            zarvik.berichtHtml({ ...job, bericht, e: { ...job.e, ton: { ...job.e.ton, pegel } } }),
          );
          return [el.className.replace("tonbericht ", ""), el.textContent];
        });
        // A single chosen track without a microphone: good, and nothing to say.
        const einzeln = {
          ...job,
          bericht: f[4][0],
          e: { ...job.e, ton: { ...job.e.ton, spuren: [1] } },
        };
        const leer = { ...job, mess: undefined, bericht: undefined };
        return {
          zeilen,
          einzeln: box(zarvik.berichtHtml(einzeln)).outerHTML,
          ohne: [
            box(zarvik.berichtHtml(leer)).textContent,
            box(zarvik.berichtHtml({ ...leer, e: einzeln.e })).textContent,
          ],
          rechnet: box(zarvik.berichtHtml({ ...job, bericht: undefined })).textContent,
          hinweise: box(
            zarvik.berichtHtml({ ...job, tonHinweise: ["<i>laut</i> & klar"] }),
          ).querySelector(".klein").outerHTML,
        };
      },
      { i: id, f: faelle },
    );
    assert.deepEqual(
      r.zeilen,
      faelle.map(([, , klasse, text]) => [klasse, text]),
    );
    assert.equal(r.einzeln, '<div class="tonbericht ist-gut"><p></p></div>');
    assert.deepEqual(r.ohne, [
      "Noch nicht gemessen. „Pegel messen“ hört sich jede Spur einmal ganz an und zeigt, wie laut sie wo ist.",
      "Lautstärke bei Bedarf anpassen – „Pegel messen“ zeigt die Kurve.",
    ]);
    assert.equal(r.rechnet, "Rechne …");
    assert.equal(r.hinweise, '<p class="klein">&lt;i&gt;laut&lt;/i&gt; &amp; klar</p>');
    await ohneFehler(seite);
  });

  test("gains and loudness as text in both languages", async () => {
    for (const [sprache, erwartet] of [
      ["de-DE", ["±0,0 dB", "+2,5 dB", "−3,0 dB", "+30,0 dB", "−12 LUFS", "−70 LUFS"]],
      ["en-US", ["±0.0 dB", "+2.5 dB", "−3.0 dB", "+30.0 dB", "−12 LUFS", "−70 LUFS"]],
    ]) {
      const seite = await seiteMitSprache(browser, stand, { sprache });
      const r = await seite.evaluate(() => [
        ...[0, 2.5, -3, 30].map(zarvik.dbText),
        zarvik.lufs(-12.4),
        zarvik.lufs(-69.6),
      ]);
      assert.deepEqual(r, erwartet, sprache);
      await ohneFehler(seite);
    }
  });

  // Device pixels per column of the first track's canvas: the topmost row at or below `ab` whose
  // alpha is above half, or null when the column is empty there.
  async function kurvenSpalten(seite, id, { breite, sekunden, db = 0, vs = null, ab = 13 }) {
    return seite.evaluate(
      (a) => {
        const job = zarvik.jobVon(a.i);
        job.mess = [
          { nr: 0, integriert: -20, sekunden: a.sekunden, aktiv: a.sekunden.length, spitze: -3 },
        ];
        job.e.ton.pegel[0].db = a.db;
        job.vs = a.vs;
        const leinwand = document.querySelector('canvas[data-kurve="0"]');
        leinwand.style.width = a.breite + "px";
        zarvik.kurvenZeichnen(job);
        const { width: w, height: h } = leinwand;
        const punkte = leinwand.getContext("2d").getImageData(0, 0, w, h).data;
        const spalten = [];
        for (let x = 0; x < w; x++) {
          let oben = null;
          for (let y = Math.round(a.ab * devicePixelRatio); y < h && oben === null; y++)
            if (punkte[(y * w + x) * 4 + 3] > 128) oben = y / devicePixelRatio;
          spalten.push(oben);
        }
        return { w, h, spalten };
      },
      { i: id, breite, sekunden, db, vs, ab },
    );
  }

  for (const dichte of [1, 2]) {
    test(`curve pixels at a pixel ratio of ${dichte}`, async () => {
      const seite = await seiteMitSprache(browser, stand, { dichte });
      const id = await gelesen(seite, drei);
      // More columns than seconds: 100 columns per second, each column the same height.
      const sekunden = [-30, -70, -40, -70];
      const r = await kurvenSpalten(seite, id, { breite: 400, sekunden });
      assert.deepEqual([r.w, r.h], [400 * dichte, 38 * dichte]);
      const innen = (k) => r.spalten.slice((k * 100 + 2) * dichte, (k * 100 + 98) * dichte);
      const hoehen = [0, 1, 2, 3].map((k) => [...new Set(innen(k))]);
      // y = 36 - (v + 60) / 60 * 34: -30 at 19, -40 at about 24.7; a silent second on the bottom line.
      assert.equal(hoehen[0].length, 1, JSON.stringify(hoehen[0]));
      assert.equal(hoehen[2].length, 1, JSON.stringify(hoehen[2]));
      assert.ok(Math.abs(hoehen[0][0] - 19) <= 1, String(hoehen[0][0]));
      assert.ok(Math.abs(hoehen[2][0] - 24.67) <= 1, String(hoehen[2][0]));
      for (const k of [1, 3]) assert.deepEqual(hoehen[k], [36], "silent second " + k);

      // A gain lifts the sound and leaves silence on the bottom line.
      const mit = await kurvenSpalten(seite, id, { breite: 400, sekunden, db: 10 });
      assert.ok(
        Math.abs(mit.spalten[50 * dichte] - (19 - (10 / 60) * 34)) <= 1,
        String(mit.spalten[50 * dichte]),
      );
      const laut = await kurvenSpalten(seite, id, { breite: 400, sekunden, db: 30 });
      assert.deepEqual([...new Set([...laut.spalten.slice(102 * dichte, 198 * dichte)])], [36]);

      // Fewer columns than seconds: each column takes the loudest of the two seconds it covers.
      const paare = Array.from(
        { length: 80 },
        (_, s) => [s % 2 ? -30 : -70, -70, s % 2 ? -70 : -40, -70][Math.floor(s / 20)],
      );
      const eng = await kurvenSpalten(seite, id, { breite: 40, sekunden: paare });
      const block = (k) => [
        ...new Set(eng.spalten.slice((k * 10 + 2) * dichte, (k * 10 + 8) * dichte)),
      ];
      assert.equal(block(0).length, 1, JSON.stringify(block(0)));
      assert.ok(Math.abs(block(0)[0] - 19) <= 1, String(block(0)[0]));
      assert.ok(
        Math.abs(block(2)[0] - 24.67) <= 1 && block(2).length === 1,
        JSON.stringify(block(2)),
      );
      assert.deepEqual([block(1), block(3)], [[36], [36]]);
      await ohneFehler(seite);
    });
  }

  test("a resized window gets its curves drawn at the new width", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await gelesen(seite, drei);
    const breiten = () =>
      seite.evaluate(() => {
        const c = document.querySelector('canvas[data-kurve="0"]');
        return [c.width, Math.round(c.clientWidth)];
      });
    const [vorher, angezeigt] = await breiten();
    assert.equal(vorher, angezeigt);
    // Narrower, with each track still on one row (below that the curve moves under the name).
    await seite.setViewportSize({ width: 1300, height: 880 });
    await seite.waitForFunction(
      (v) => document.querySelector('canvas[data-kurve="0"]').width !== v,
      vorher,
    );
    const [nachher, jetzt] = await breiten();
    assert.equal(nachher, jetzt);
    assert.ok(nachher < vorher, `${nachher} < ${vorher}`);
    await ohneFehler(seite);
  });

  test("the preview's stretch shades the curve at full height", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, drei);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.mess = [{ nr: 0, integriert: -20, sekunden: [-50, -50, -50, -50], aktiv: 4, spitze: -3 }];
      const leinwand = document.querySelector('canvas[data-kurve="0"]');
      leinwand.style.width = "400px";
      const alpha = (x) => leinwand.getContext("2d").getImageData(x, 1, 1, 1).data[3];
      const vs = job.vs; // the preview panel gave the job its first stretch
      job.vs = null;
      zarvik.kurvenZeichnen(job);
      const ohne = [alpha(10), alpha(150)];
      job.vs = { ...vs, ab: job.info.dauer / 4, dauer: job.info.dauer / 8 }; // columns 100 to 150
      zarvik.kurvenZeichnen(job);
      return { ohne, mit: [alpha(90), alpha(110), alpha(140), alpha(160)] };
    }, id);
    assert.deepEqual(r.ohne, [0, 0]);
    assert.deepEqual(r.mit, [0, 255, 255, 0]);
    await ohneFehler(seite);
  });
});

describe("with the real core", () => {
  test("measured on adding; voice up front applies the suggestion and the report reads good", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, drei);
    const vorher = await seite.evaluate(() => ({
      knopf: document.querySelector('[data-tun="messen"]').textContent,
      rollen: [...document.querySelectorAll("[data-rolle]")].map((s) => s.value),
      namen: [...document.querySelectorAll(".spur-name small")].map((s) => s.textContent),
      mikro: [...document.querySelectorAll(".spur")].map((s) => s.classList.contains("ist-mikro")),
    }));
    assert.equal(vorher.knopf, "Neu messen");
    assert.deepEqual(vorher.rollen, ["mikro", "spiel", "musik"]);
    assert.deepEqual(vorher.mikro, [true, false, false]);
    assert.match(vorher.namen[0], /^FLAC · Mono · −\d+ LUFS$/);
    assert.match(vorher.namen[1], /^FLAC · Stereo · −\d+ LUFS$/);
    assert.equal(vorher.namen[2], "FLAC · Mono · still");

    const erwartet = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      return zarvik.rufe("ton_vorschlag", {
        mess: job.mess,
        rollen: job.e.ton.pegel,
        gewaehlt: zarvik.gewaehlt(job),
      });
    }, id);
    await mitschreiben(seite);
    await seite.click('[data-tun="stimmevorn"]');
    await seite.waitForFunction((i) => zarvik.jobVon(i).plan.ton.spuren.length === 1, id);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      return {
        pegel: job.e.ton.pegel,
        mischen: job.e.ton.mischen,
        bericht: job.bericht,
        box: document.querySelector(".tonbericht").className,
        text: document.querySelector(".tonbericht b").textContent,
        regler: [...document.querySelectorAll("[data-db]")].map((e) => [
          Number(e.value),
          e.nextElementSibling.textContent,
        ]),
        wird: [...document.querySelectorAll(".spur-wird")].map((s) => s.textContent),
        toasts: window.toasts,
      };
    }, id);
    assert.deepEqual(r.pegel, erwartet.pegel);
    assert.ok(r.pegel.some((p) => p.db !== 0));
    assert.equal(r.mischen, true);
    assert.equal(r.box, "tonbericht ist-gut");
    assert.equal(r.text, "✓ Stimme gut verständlich");
    assert.ok(r.bericht.abstand >= 9.5 && r.bericht.abstandKnapp >= 5.5, JSON.stringify(r.bericht));
    assert.deepEqual(
      r.regler.map(([db]) => db),
      erwartet.pegel.map((p) => p.db),
    );
    assert.deepEqual(
      r.regler.map(([, text]) => text),
      await seite.evaluate((p) => p.map((x) => zarvik.dbText(x.db)), erwartet.pegel),
    );
    assert.equal(new Set(r.wird).size, 1, r.wird.join()); // one mixed track for all
    assert.ok(
      r.toasts.includes(
        `Stimme liegt jetzt vorn – im Mittel ${Math.round(erwartet.bericht.abstand)} dB über dem Rest.`,
      ),
      r.toasts.join(),
    );
    await ohneFehler(seite);
  });

  test("with mixing remembered, the suggestion follows the measurement without a word", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await mitschreiben(seite);
    await seite.evaluate(() => {
      const { e, stufe } = zarvik.standard();
      e.ton.mischen = true;
      zarvik.speichern({ vorgaben: { e, stufe } });
    });
    const id = await gelesen(seite, drei);
    await seite.waitForFunction((i) => zarvik.jobVon(i).e.ton.pegel.some((p) => p.db !== 0), id);
    const r = await seite.evaluate(
      (i) => ({
        gerufen: window.gerufen.map(([n]) => n).filter((n) => n.startsWith("ton_")),
        toasts: window.toasts,
        messung: zarvik.jobVon(i).tonMessung,
        box: document.querySelector(".tonbericht").className,
      }),
      id,
    );
    assert.deepEqual(r.gerufen.slice(0, 2), ["ton_messen", "ton_vorschlag"]);
    assert.deepEqual(
      r.toasts.filter((t) => t.startsWith("Stimme")),
      [],
    );
    assert.equal(r.messung, "fertig");
    assert.equal(r.box, "tonbericht ist-gut");
    await ohneFehler(seite);
  });

  test("voice up front before any measurement measures first", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, eins);
    await mitschreiben(seite);
    assert.equal(
      await seite.locator(".tonbericht").textContent(),
      "Lautstärke bei Bedarf anpassen – „Pegel messen“ zeigt die Kurve.",
    );
    await seite.click('[data-tun="stimmevorn"]');
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).tonMessung, id), "laeuft");
    await seite.waitForFunction((i) => zarvik.jobVon(i).bericht, id);
    // The one track is no microphone: the measurement's end only asks for the report.
    assert.deepEqual(
      (await namen(seite)).filter((n) => n.startsWith("ton_")),
      ["ton_messen", "ton_bericht"],
    );
    assert.equal(await seite.locator('[data-tun="messen"]').textContent(), "Neu messen");
    await seite.click('[data-tun="stimmevorn"]');
    assert.equal(
      await seite.evaluate(() => window.toasts.at(-1)),
      "Erst bei einer Spur „Mikrofon (ich)“ wählen.",
    );
    await ohneFehler(seite);
  });

  test("a cancelled measurement leaves no toast and no error", async () => {
    const lang = mehrspurVideo(stand.ordner, "lang.mkv", { sekunden: 600, groesse: "64x48" });
    const seite = await seiteMitSprache(browser, stand);
    await mitschreiben(seite);
    const id = await seite.evaluate(
      (p) => (zarvik.hinzufuegen([p]), zarvik.S.jobs.at(-1).id),
      lang,
    );
    await seite.waitForFunction((i) => zarvik.jobVon(i).tonAnteil > 0, id, { timeout: 120000 });
    const anteil = await seite.locator("[data-tonanteil]").textContent();
    assert.match(anteil, /^\d+ %$/);
    assert.match(
      await seite.locator(".kopfknoepfe").textContent(),
      /^Messe Pegel … \d+ %abbrechen/,
    );
    assert.equal(await seite.locator('[data-tun="stimmevorn"]').isDisabled(), true);
    await seite.click('[data-tun="messenstopp"]');
    await seite.waitForFunction((i) => zarvik.jobVon(i).tonMessung === undefined, id, {
      timeout: 60000,
    });
    const r = await seite.evaluate(
      (i) => ({
        abbrechen: window.gerufen.filter(([n]) => n === "abbrechen").map(([, a]) => a.id),
        toasts: window.toasts,
        mess: zarvik.jobVon(i).mess,
        knopf: document.querySelector('[data-tun="messen"]')?.textContent,
      }),
      id,
    );
    assert.deepEqual(r.abbrechen, [id + "-t"]);
    assert.deepEqual(r.toasts, []);
    assert.equal(r.mess, undefined);
    assert.equal(r.knopf, "Pegel messen");
    await ohneFehler(seite);
  });

  test("a gain slider asks for the report while it moves and for a plan only when released", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, drei);
    await mitschreiben(seite);
    const regler = seite.locator('[data-db="1"]');
    await regler.scrollIntoViewIfNeeded(); // the job view above it is taller than the window
    const kasten = await regler.boundingBox();
    const y = kasten.y + kasten.height / 2;
    const x0 = kasten.x + (kasten.width * 40) / 70; // 0 dB on -40..30
    await seite.mouse.move(x0, y);
    await seite.mouse.down();
    for (let dx = 4; dx <= 40; dx += 4) await seite.mouse.move(x0 - dx, y);
    // A plan for a moving slider would have been asked for at the movement, before the report.
    await seite.waitForFunction(() => window.gerufen.some(([n]) => n === "ton_bericht"));
    const waehrend = await seite.evaluate(
      (i) => ({
        namen: window.gerufen.map(([n]) => n),
        db: zarvik.jobVon(i).e.ton.pegel[1].db,
        text: document.querySelector('[data-db="1"]').nextElementSibling.textContent,
        gesendet: window.gerufen.find(([n]) => n === "ton_bericht")[1].pegel[1].db,
      }),
      id,
    );
    assert.ok(!waehrend.namen.includes("planen"), waehrend.namen.join());
    assert.ok(waehrend.db < 0, String(waehrend.db));
    assert.equal(waehrend.gesendet, waehrend.db);
    assert.equal(waehrend.text, await seite.evaluate((d) => zarvik.dbText(d), waehrend.db));
    await seite.mouse.up();
    await seite.waitForFunction(() => window.gerufen.some(([n]) => n === "planen"));
    const danach = await seite.evaluate(() =>
      window.gerufen.filter(([n]) => n === "planen").map(([, a]) => a.e.ton.pegel[1].db),
    );
    assert.deepEqual(danach, [waehrend.db]);

    // Movements in a row are answered by one report, 120 ms after the last.
    const folge = await seite.evaluate(async () => {
      window.gerufen.length = 0;
      const schieber = document.querySelector('[data-db="0"]');
      for (const wert of [1, 2, 3, 4, 5]) {
        schieber.value = String(wert);
        schieber.dispatchEvent(new Event("input", { bubbles: true }));
      }
      await new Promise((f) => setTimeout(f, 60));
      const frueh = window.gerufen.length;
      // A timer that ends 120 ms after the last movement runs after every one set by the movements.
      await new Promise((f) => setTimeout(f, 60));
      return { frueh, namen: window.gerufen.map(([n, a]) => [n, a.pegel?.[0].db]) };
    });
    assert.deepEqual(folge, { frueh: 0, namen: [["ton_bericht", 5]] });
    await ohneFehler(seite);
  });

  test("roles, quality and mixing change the settings; while the job runs no track control takes input", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, drei);
    const ton = () => seite.evaluate((i) => zarvik.jobVon(i).e.ton, id);
    await seite.selectOption('[data-rolle="1"]', "mikro");
    assert.deepEqual(
      (await ton()).pegel.map((p) => p.rolle),
      ["", "mikro", "musik"],
    );
    await seite.selectOption("[data-ton-modus]", "aac192");
    assert.deepEqual([(await ton()).modus, (await ton()).kbps], ["aac", 192]);
    await seite.selectOption("[data-ton-modus]", "flac");
    assert.equal((await ton()).modus, "flac");
    assert.equal(await seite.locator("[data-ton-modus]").inputValue(), "flac");
    await seite.locator("[data-ton-mischen]").check();
    assert.equal((await ton()).mischen, true);
    // the panel is drawn again once the new plan is in
    const mischText = "Eine Spur, die überall zu hören ist (Bunny, YouTube).";
    await seite.waitForFunction(
      (t) => document.querySelector(".ton-unten .feld:nth-child(2) small")?.textContent === t,
      mischText,
    );

    const gesperrt = await seite.evaluate((i) => {
      zarvik.jobVon(i).status = "kodiert";
      zarvik.zeichne();
      return [...document.querySelectorAll(".spur input, .spur select")].map((e) => e.disabled);
    }, id);
    assert.deepEqual(gesperrt, Array(9).fill(true));
    await ohneFehler(seite);
  });

  test("titles, languages and hints from the file are escaped; the panel in English", async () => {
    const titel = ['<img src=x onerror="window.boese=1">', "Spiel & Chat", '"><b>fett</b>'];
    const boese = mehrspurVideo(stand.ordner, "boese.mkv", { titel });
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const id = await gelesen(seite, boese);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.info.ton[1].sprache = "<i>de</i>";
      job.info.ton[2].sprache = "und";
      job.tonHinweise = ["<u>leise</u>"];
      zarvik.zeichne();
      const ton = document.querySelector(".ton");
      return {
        fremd: ton.querySelectorAll("img, i, u, .spur-name b b").length,
        boese: window.boese,
        namen: [...ton.querySelectorAll(".spur-name b")].map((b) => b.textContent),
        kopf: ton.querySelector("h2").textContent,
        knopf: ton.querySelector('[data-tun="messen"]').textContent,
        rollen: [...ton.querySelector("[data-rolle]").options].map((o) => o.textContent),
        hinweis: ton.querySelector(".tonbericht .klein").textContent,
      };
    }, id);
    assert.deepEqual(r, {
      fremd: 0,
      boese: undefined,
      namen: [titel[0], "Spiel & Chat (<i>de</i>)", titel[2]],
      kopf: "Audio",
      knopf: "Measure again",
      rollen: ["What is it?", "Microphone (me)", "Other voices", "Game", "Music", "Other"],
      hinweis: "<u>leise</u>",
    });
    await ohneFehler(seite);
  });
});

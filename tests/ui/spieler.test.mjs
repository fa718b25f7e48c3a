// The preview panel and its player in Chromium against the test host and the real core with
// Debian's ffmpeg: the first stretch, the timeline frames, the key that makes a result stale, a
// render with its progress, playback through the scoped file address, cancelling, redraws during
// playback, the keys by focus, full screen and the stored volume.

import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;
let stand;
let clip;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  clip = videoMachen(stand.ordner, "clip.mp4", { sekunden: 12 });
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
});

// A job through the queue's own road: the drop, the analysis and the plan. HEVC on the processor
// at a fixed value, fast, so that the preview gets a display copy.
async function jobAusAblage(seite, pfad) {
  await stand.anfrage("POST", "/attrappe/ablage", { pfade: [pfad] });
  const griff = await seite.waitForFunction(
    (p) => zarvik.S.jobs.find((j) => j.pfad === p && j.plan)?.id,
    pfad,
  );
  const id = await griff.jsonValue();
  await seite.evaluate((i) => {
    const job = zarvik.jobVon(i);
    Object.assign(job.e, {
      codec: "hevc",
      geraet: "cpu",
      gruendlichkeit: 1,
      qualitaet: { art: "fest", wert: 40 },
    });
    zarvik.S.aktiv = i;
    zarvik.zeichne();
  }, id);
  return id;
}

const fertigGerechnet = (seite, id) =>
  seite.waitForFunction((i) => zarvik.jobVon(i).vs?.ergebnis && !zarvik.jobVon(i).vs.laeuft, id, {
    timeout: 120000,
  });

// Both videos advance: each has played past `ab` seconds and neither is paused.
const spielen = (seite, ab = 0.3) =>
  seite.waitForFunction(
    (bis) =>
      !zarvik.P.neu.paused &&
      !zarvik.P.orig.paused &&
      zarvik.P.neu.currentTime > bis &&
      zarvik.P.orig.currentTime > bis,
    ab,
    { timeout: 60000 },
  );

describe("the first stretch", () => {
  test("vsStart: centred at 40 %, at most ten seconds, and brought back when the range shrinks", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const faelle = [
      { was: "100 s", e: {}, dauer: 100, ab: 35, laenge: 10, frei: [5, 10, 20, 30], an: [10] },
      { was: "7 s", e: {}, dauer: 7, ab: 0, laenge: 7, frei: [5], an: [] },
      {
        was: "trimmed to 10..17 s",
        e: { start: 10, ende: 17 },
        dauer: 100,
        ab: 10,
        laenge: 7,
        frei: [5],
        an: [],
      },
      {
        was: "trimmed from 60 s",
        e: { start: 60 },
        dauer: 100,
        ab: 71,
        laenge: 10,
        frei: [5, 10, 20, 30],
        an: [10],
      },
      { was: "unknown duration", e: {}, dauer: 0, ab: 0, laenge: 1, frei: [], an: [] },
    ];
    const ergebnisse = await seite.evaluate(
      (liste) =>
        liste.map(({ e, dauer }) => {
          const job = { e: { start: null, ende: null, ...e }, info: { dauer } };
          const vs = zarvik.vsStart(job);
          const wahl = document.createElement("div");
          wahl.innerHTML = zarvik.dauerWahl(job);
          const knoepfe = [...wahl.querySelectorAll("[data-vsdauer]")];
          return {
            ab: vs.ab,
            laenge: vs.dauer,
            frei: knoepfe.filter((k) => !k.disabled).map((k) => Number(k.dataset.vsdauer)),
            an: knoepfe
              .filter((k) => k.getAttribute("aria-checked") === "true")
              .map((k) => Number(k.dataset.vsdauer)),
          };
        }),
      faelle,
    );
    for (const [i, fall] of faelle.entries())
      assert.deepEqual(
        ergebnisse[i],
        { ab: fall.ab, laenge: fall.laenge, frei: fall.frei, an: fall.an },
        fall.was,
      );

    // A range that shrinks after the first use takes the stretch with it.
    const spaeter = await seite.evaluate(() => {
      const job = { e: { start: null, ende: null }, info: { dauer: 100 } };
      zarvik.vsStart(job);
      job.e.ende = 20;
      const a = { ...zarvik.vsStart(job) };
      job.e.ende = 5;
      const b = { ...zarvik.vsStart(job) };
      return [a.ab, a.dauer, b.ab, b.dauer];
    });
    assert.deepEqual(spaeter, [10, 10, 0, 5]);
    await ohneFehler(seite);
  });
});

test("the player, built outside the page, takes the page's language", async () => {
  const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
  const texte = await seite.evaluate(() => ({
    neu: zarvik.P.el.querySelector('[data-sp="zeige"][data-wert="neu"]').textContent,
    schieber: zarvik.P.el.querySelector('[data-wert="schieber"]').textContent,
    komma: zarvik.P.el.querySelector('.sp-zeit [data-t="sp.komma"]').textContent,
    voll: zarvik.P.el.querySelector('[data-sp="voll"]').getAttribute("aria-label"),
    tasten: zarvik.P.el.querySelector(".sp-tasten dd").textContent,
  }));
  assert.deepEqual(texte, {
    neu: "New",
    schieber: "Slider",
    komma: ".",
    voll: "Full screen",
    tasten: "Play / pause",
  });
  await ohneFehler(seite);
});

describe("the timeline", () => {
  test("ten frames per range; a late frame of an earlier range never takes a tile", async () => {
    const seite = await seiteMitSprache(browser, stand, {
      vorher: async (s) => {
        s.gehalten = [];
        s.halten = true;
        s.sekVon = new Map(); // data URL → the second it was asked for
        await s.route("**/rufe/standbild", async (route) => {
          const { sek, breite } = JSON.parse(route.request().postData());
          if (breite === 192 && s.halten) await new Promise((weiter) => s.gehalten.push(weiter));
          const antwort = await route.fetch();
          const text = await antwort.text();
          if (antwort.ok()) s.sekVon.set(JSON.parse(text), sek);
          await route.fulfill({ response: antwort, body: text });
        });
      },
    });
    // The page counts the timeline frames whose answer its own code has taken: the count rises in
    // a task after the one in which the page's code went on with the answer.
    await seite.evaluate(() => {
      window.kachelnGenommen = 0;
      const echt = zarvik.kernruf.rufe;
      zarvik.kernruf.rufe = (name, args) => {
        const antwort = echt(name, args);
        if (name === "standbild" && args.breite === 192)
          antwort.then(
            () => setTimeout(() => window.kachelnGenommen++, 0),
            () => {},
          );
        return antwort;
      };
    });
    const id = await jobAusAblage(seite, clip);
    while (seite.gehalten.length < 10) await new Promise((weiter) => setTimeout(weiter, 50));
    seite.halten = false;
    // The trim's end moves the range to 0..6: the stretch follows and ten new frames are asked.
    await seite.evaluate((i) => zarvik.aendern(zarvik.jobVon(i), (e) => (e.ende = 6), "datei"), id);
    await seite.waitForFunction(
      (i) =>
        zarvik.jobVon(i).vs.bilderFuer === "0-6" &&
        zarvik.jobVon(i).vs.bilder.filter(Boolean).length === 10,
      id,
      { timeout: 60000 },
    );
    for (const weiter of seite.gehalten) weiter();
    await seite.waitForFunction(() => window.kachelnGenommen === 20);
    const stand_ = await seite.evaluate((i) => {
      const vs = zarvik.jobVon(i).vs;
      return {
        ab: vs.ab,
        dauer: vs.dauer,
        bilder: vs.bilder,
        kacheln: [...document.querySelectorAll("[data-zeitleiste] .kachel img")].map((b) => b.src),
      };
    }, id);
    assert.equal(stand_.ab, 0);
    assert.equal(stand_.dauer, 6);
    assert.deepEqual(stand_.kacheln, stand_.bilder);
    assert.deepEqual(
      stand_.bilder.map((b) => seite.sekVon.get(b)),
      Array.from({ length: 10 }, (_, n) => (6 * (n + 0.5)) / 10),
    );
    await ohneFehler(seite);
  });
});

describe("a render and the player", () => {
  let seite;
  let id;
  let erstes;

  before(async () => {
    seite = await seiteMitSprache(browser, stand);
    id = await jobAusAblage(seite, clip);
  });

  after(async () => {
    await ohneFehler(seite);
  });

  test("the share changes in place and both videos play through the scoped address", async () => {
    await seite.evaluate(() => {
      window.anteile = [];
      huelle.listen("vorschau", () => {
        const el = document.querySelector("[data-vsanteil]");
        if (el) window.anteile.push([el.dataset.marke ?? "", el.textContent]);
      });
    });
    await seite.click('[data-tun="vorschau"]');
    await seite.evaluate(() => (document.querySelector("[data-vsanteil]").dataset.marke = "eins"));
    await fertigGerechnet(seite, id);
    const anteile = await seite.evaluate(() => window.anteile);
    assert.ok(anteile.length > 1, JSON.stringify(anteile));
    assert.ok(
      anteile.every(([marke]) => marke === "eins"),
      JSON.stringify(anteile),
    );
    assert.ok(new Set(anteile.map(([, text]) => text)).size > 1, JSON.stringify(anteile));
    assert.ok(anteile.every(([, text]) => /^\d+ %$/.test(text)));

    erstes = await seite.evaluate((i) => {
      const r = zarvik.jobVon(i).vs.ergebnis;
      const adresse = (pfad) =>
        location.origin +
        "/datei?schluessel=" +
        new URLSearchParams(location.search).get("schluessel") +
        "&pfad=" +
        encodeURIComponent(pfad);
      return {
        r,
        neuRichtig: zarvik.P.neu.src === adresse(r.neuAnzeige),
        origRichtig: zarvik.P.orig.src === adresse(r.original),
        imPlatz: zarvik.P.el.isConnected && !!zarvik.P.el.closest(".vorschau"),
        info: document.querySelector(".vs-info").className,
      };
    }, id);
    assert.ok(erstes.r.neuAnzeige.endsWith("-anzeige.mp4"), erstes.r.neuAnzeige);
    assert.deepEqual([erstes.neuRichtig, erstes.origRichtig, erstes.imPlatz], [true, true, true]);
    assert.equal(erstes.info, "vs-info");
    await spielen(seite);
  });

  test("a redraw during playback keeps playing at the same position", async () => {
    const [vorher, nachher] = await seite.evaluate(() => {
      const el = zarvik.P.el;
      const t = zarvik.P.neu.currentTime;
      zarvik.zeichne();
      return [
        t,
        {
          gleich: zarvik.P.el === el && el.isConnected,
          spielt: !zarvik.P.neu.paused,
          t: zarvik.P.neu.currentTime,
        },
      ];
    });
    assert.deepEqual([nachher.gleich, nachher.spielt], [true, true]);
    assert.ok(nachher.t >= vorher, `${nachher.t} < ${vorher}`);
    await seite.waitForFunction(
      (t) => !zarvik.P.neu.paused && zarvik.P.neu.currentTime > t + 0.2,
      vorher,
    );
  });

  test("any change of the settings, the value, the start or the length makes the result stale", async () => {
    const alt = () =>
      seite.evaluate(() => ({
        alt: !!document.querySelector(".vs-info.ist-alt .vs-alt"),
        haupt: document.querySelector('[data-tun="vorschau"]').classList.contains("haupt"),
      }));
    // A change of the settings redraws once its plan is in.
    const geplant = (aktuell) =>
      seite.waitForFunction(
        ([i, w]) =>
          zarvik.vsAktuell(zarvik.jobVon(i)) === w &&
          !document.querySelector(".vs-info.ist-alt") === w,
        [id, aktuell],
      );
    const aenderungen = [
      {
        was: "the name addition",
        hin: () =>
          seite.evaluate(
            (i) => zarvik.aendern(zarvik.jobVon(i), (e) => (e.zusatz = "x"), "datei"),
            id,
          ),
        zurueck: () =>
          seite.evaluate(
            (i) => zarvik.aendern(zarvik.jobVon(i), (e) => (e.zusatz = ""), "datei"),
            id,
          ),
      },
      {
        was: "the quality value",
        hin: () =>
          seite.evaluate(
            (i) => zarvik.aendern(zarvik.jobVon(i), (e) => (e.qualitaet.wert = 41), "bild"),
            id,
          ),
        zurueck: () =>
          seite.evaluate(
            (i) => zarvik.aendern(zarvik.jobVon(i), (e) => (e.qualitaet.wert = 40), "bild"),
            id,
          ),
      },
      {
        was: "the start",
        hin: async () => {
          await seite.focus("[data-zeitleiste]");
          await seite.keyboard.press("ArrowRight");
          // The timeline keeps the focus through its redraw.
          assert.equal(
            await seite.evaluate(() => document.activeElement.matches("[data-zeitleiste]")),
            true,
          );
        },
        zurueck: async () => (
          await seite.focus("[data-zeitleiste]"),
          seite.keyboard.press("ArrowLeft")
        ),
      },
      {
        was: "the length",
        hin: () => seite.click('[data-vsdauer="5"]'),
        zurueck: () => seite.click('[data-vsdauer="10"]'),
      },
    ];
    for (const { was, hin, zurueck } of aenderungen) {
      await hin();
      await geplant(false);
      assert.deepEqual(await alt(), { alt: true, haupt: true }, was);
      await zurueck();
      await geplant(true);
      assert.deepEqual(await alt(), { alt: false, haupt: false }, was + " back");
    }
  });

  test("cancelling shows no error and the previous result plays again", async () => {
    await seite.evaluate((i) => {
      // Slower, so that the cancel reaches the encode.
      zarvik.jobVon(i).e.gruendlichkeit = 7;
      huelle.listen("vorschau", function einmal() {
        huelle.unlisten("vorschau", einmal);
        document.querySelector('[data-tun="vsstopp"]').click();
      });
    }, id);
    await seite.click('[data-tun="vorschau"]');
    assert.equal(await seite.evaluate(() => zarvik.P.quelle), null); // let go before the render
    await fertigGerechnet(seite, id);
    const danach = await seite.evaluate(
      (i) => ({
        neu: zarvik.jobVon(i).vs.ergebnis.neu,
        fehler: document.querySelector(".vs-fehler"),
        quelle: zarvik.P.quelle,
      }),
      id,
    );
    assert.deepEqual(danach, { neu: erstes.r.neu, fehler: null, quelle: erstes.r.neu });
    await spielen(seite);
    await seite.evaluate((i) => (zarvik.jobVon(i).e.gruendlichkeit = 1), id);
  });

  test("a stretch the core moves at the video's end counts as current and the window follows", async () => {
    // A trim's end past the video's lets the window reach beyond it.
    // The new plan redraws the view when it arrives, so the keys wait for it.
    await seite.evaluate((i) => {
      window.planVorher = zarvik.jobVon(i).plan;
      zarvik.aendern(zarvik.jobVon(i), (e) => (e.ende = 30), "datei");
    }, id);
    await seite.waitForFunction(
      (i) =>
        zarvik.jobVon(i).plan !== window.planVorher && !!document.querySelector(".vs-info.ist-alt"),
      id,
    );
    await seite.focus("[data-zeitleiste]");
    await seite.keyboard.press("Shift+ArrowRight");
    await seite.focus("[data-zeitleiste]");
    await seite.keyboard.press("Shift+ArrowRight");
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).vs.ab, id), 20);
    await seite.click('[data-tun="vorschau"]');
    await fertigGerechnet(seite, id);
    const r = await seite.evaluate(
      (i) => ({
        ...zarvik.jobVon(i).vs.ergebnis,
        ab: zarvik.jobVon(i).vs.ergebnis.ab,
        vsAb: zarvik.jobVon(i).vs.ab,
        aktuell: zarvik.vsAktuell(zarvik.jobVon(i)),
        alt: !!document.querySelector(".vs-info.ist-alt"),
      }),
      id,
    );
    assert.ok(r.ab < 20 && r.dauer < 10, JSON.stringify(r));
    assert.deepEqual([r.vsAb, r.aktuell, r.alt], [r.ab, true, false]);
    // The one-second piece begins again at its end, both videos with it.
    await seite.evaluate(() => {
      window.runden = 0;
      zarvik.P.neu.addEventListener("ended", () => window.runden++);
    });
    await seite.waitForFunction(
      () => window.runden >= 2 && !zarvik.P.neu.paused && !zarvik.P.orig.paused,
      null,
      { timeout: 60000 },
    );
  });

  test("keys by focus: typing is left alone, modifiers are ignored, the body plays", async () => {
    await seite.evaluate(() => {
      window.verhindert = [];
      document.addEventListener("keydown", (e) =>
        window.verhindert.push([e.key, e.defaultPrevented]),
      );
      // A text field of the page, as the name addition is.
      document
        .querySelector(".vorschau")
        .insertAdjacentHTML("beforeend", '<input type="text" id="feld">');
    });
    await seite.focus("#feld");
    await seite.keyboard.press("v");
    assert.deepEqual(
      await seite.evaluate(() => [document.getElementById("feld").value, zarvik.P.zeige]),
      ["v", "neu"],
    );

    await seite.evaluate(() => document.activeElement.blur());
    await seite.keyboard.press("Control+v");
    assert.equal(await seite.evaluate(() => zarvik.P.zeige), "neu");
    await seite.keyboard.press("V");
    const gewechselt = await seite.evaluate(() => ({
      zeige: zarvik.P.zeige,
      neuSichtbar: zarvik.P.neu.style.visibility,
      origStumm: zarvik.P.orig.muted,
      neuStumm: zarvik.P.neu.muted,
      marke: zarvik.P.el.querySelector(".sp-marke.links").textContent,
    }));
    assert.deepEqual(gewechselt, {
      zeige: "orig",
      neuSichtbar: "hidden",
      origStumm: false,
      neuStumm: true,
      marke: "Original",
    });
    await seite.keyboard.press("s");
    assert.deepEqual(
      await seite.evaluate(() => [
        zarvik.P.modus,
        zarvik.P.neu.style.clipPath.endsWith(" 50%)"),
        zarvik.P.linie.hidden,
      ]),
      ["schieber", true, false],
    );
    await seite.keyboard.press("z");
    assert.equal(await seite.evaluate(() => zarvik.P.neu.style.transform), "scale(2)");
    await seite.evaluate(() => zarvik.P.neu.pause());
    await seite.waitForFunction(() => zarvik.P.neu.paused && zarvik.P.orig.paused);
    await seite.keyboard.press("Space");
    await seite.waitForFunction(() => !zarvik.P.neu.paused);

    // Space on a button outside the player presses that button, it does not play.
    await seite.evaluate(() => zarvik.P.neu.pause());
    await seite.focus('[data-vsdauer="5"]');
    await seite.keyboard.press("Space");
    assert.equal(await seite.evaluate(() => zarvik.P.neu.paused), true);
    const verhindert = await seite.evaluate(() =>
      window.verhindert.filter(([taste]) => !["Control", "Shift"].includes(taste)),
    );
    assert.deepEqual(verhindert, [
      ["v", false],
      ["v", false],
      ["V", true],
      ["s", true],
      ["z", true],
      [" ", true],
      [" ", false],
    ]);
    await seite.evaluate(
      () => (
        (zarvik.P.zeige = "neu"),
        (zarvik.P.modus = "schalten"),
        (zarvik.P.lupe = 1),
        zarvik.spielerAnzeigen()
      ),
    );
  });

  // Every key of the player's list, pressed with nothing focused (so "in the player") on the paused
  // piece: the seeking keys from a start of their own, each waiting for the seek it makes; the
  // others one after the other from a known state, each waiting for the state it makes.
  test("every key of the key list works in the player", async () => {
    // A ten-second piece: the tests before left a short one at the video's end.
    await seite.evaluate((i) => {
      Object.assign(zarvik.jobVon(i).vs, { ab: 1, dauer: 10 });
      zarvik.zeichne();
    }, id);
    await seite.click('[data-tun="vorschau"]');
    await fertigGerechnet(seite, id);
    await seite.waitForFunction(() => zarvik.P.neu.duration > 9);
    await seite.evaluate(() => {
      Object.assign(zarvik.P, {
        zeige: "neu",
        modus: "schalten",
        lupe: 1,
        laut: 0.5,
        stumm: false,
      });
      zarvik.spielerAnzeigen();
      window.gesprungen = 0;
      zarvik.P.neu.addEventListener("seeked", () => window.gesprungen++);
      window.spielerStand = () => ({
        zeige: zarvik.P.zeige,
        modus: zarvik.P.modus,
        lupe: zarvik.P.lupe,
        laut: Math.round(zarvik.P.laut * 100) / 100,
        stumm: zarvik.P.stumm,
        gross: zarvik.P.gross,
        liste: !zarvik.P.el.querySelector(".sp-tasten").hidden,
        spielt: !zarvik.P.neu.paused,
      });
    });
    // Paused at `ab`, once the seek there is done.
    const anhaltenBei = (ab) =>
      seite.evaluate(async (bei) => {
        const neu = zarvik.P.neu;
        neu.pause();
        if (neu.currentTime === bei && !neu.seeking) return;
        const gesucht = new Promise((fertig) =>
          neu.addEventListener("seeked", fertig, { once: true }),
        );
        neu.currentTime = bei;
        await gesucht;
      }, ab);
    const { dauer, fps } = await seite.evaluate((i) => {
      document.activeElement.blur();
      return { dauer: zarvik.P.neu.duration, fps: zarvik.jobVon(i).plan.fps };
    }, id);
    const spruenge = [
      ["ArrowLeft", 5, 4],
      ["ArrowRight", 5, 6],
      ["j", 7, 2],
      ["L", 2, 7],
      ["Home", 5, 0],
      [",", 5, 5 - 1 / fps],
      [".", 5, 5 + 1 / fps],
      ...Array.from({ length: 10 }, (_, n) => [String(n), 0.5, (dauer * n) / 10]),
    ];
    for (const [taste, ab, ziel] of spruenge) {
      await anhaltenBei(ab);
      const vorher = await seite.evaluate(() => window.gesprungen);
      await seite.keyboard.press(taste);
      await seite.waitForFunction((v) => window.gesprungen > v, vorher);
      const [t, angehalten] = await seite.evaluate(() => [
        zarvik.P.neu.currentTime,
        zarvik.P.neu.paused,
      ]);
      assert.ok(Math.abs(t - ziel) < 0.001, `${taste} from ${ab}: ${t} instead of ${ziel}`);
      assert.equal(angehalten, true, taste);
    }

    let soll = await seite.evaluate(() => window.spielerStand());
    assert.deepEqual(soll, {
      zeige: "neu",
      modus: "schalten",
      lupe: 1,
      laut: 0.5,
      stumm: false,
      gross: null,
      liste: false,
      spielt: false,
    });
    const folgen = [
      ["v", { zeige: "orig" }],
      ["V", { zeige: "neu" }],
      ["s", { modus: "schieber" }],
      ["S", { modus: "schalten" }],
      ["z", { lupe: 2 }],
      ["z", { lupe: 4 }],
      ["Z", { lupe: 1 }],
      ["m", { stumm: true }],
      ["M", { stumm: false }],
      ["ArrowUp", { laut: 0.6 }],
      ["ArrowDown", { laut: 0.5 }],
      ["t", { gross: "fenster" }],
      ["T", { gross: null }],
      ["f", { gross: "voll" }],
      ["F", { gross: null }],
      ["?", { liste: true }],
      ["?", { liste: false }],
      ["Space", { spielt: true }],
      ["k", { spielt: false }],
      ["K", { spielt: true }],
      ["Space", { spielt: false }],
    ];
    for (const [taste, aenderung] of folgen) {
      soll = { ...soll, ...aenderung };
      await seite.keyboard.press(taste);
      await seite
        .waitForFunction((s) => JSON.stringify(window.spielerStand()) === s, JSON.stringify(soll), {
          timeout: 10000,
        })
        .catch(() => {}); // the comparison below names what differs
      assert.deepEqual(await seite.evaluate(() => window.spielerStand()), soll, taste);
    }
  });

  test("F then Escape: full screen through the shell's window and back", async () => {
    const vorher = (await stand.aufrufe()).length;
    await seite.evaluate(() => document.activeElement.blur());
    await seite.keyboard.press("f");
    assert.deepEqual(
      await seite.evaluate(() => [zarvik.P.gross, zarvik.P.el.classList.contains("gross")]),
      ["voll", true],
    );
    await seite.keyboard.press("Escape");
    assert.deepEqual(
      await seite.evaluate(() => [zarvik.P.gross, zarvik.P.el.classList.contains("gross")]),
      [null, false],
    );
    let vollbild = [];
    while (vollbild.length < 2) {
      vollbild = (await stand.aufrufe()).slice(vorher).filter((a) => a.name === "fenster.vollbild");
      await new Promise((weiter) => setTimeout(weiter, 50));
    }
    assert.deepEqual(
      vollbild.map((a) => a.args),
      [{ an: true }, { an: false }],
    );
  });

  test("the volume is stored: 0 mutes, M unmutes at half volume", async () => {
    const gespeichert = () =>
      seite.evaluate(() => JSON.parse(localStorage.getItem("zarvik-abspieler")));
    await seite.evaluate(() => {
      const regler = zarvik.P.el.querySelector("[data-sp-laut]");
      regler.value = "0";
      regler.dispatchEvent(new Event("input", { bubbles: true }));
    });
    assert.deepEqual(await gespeichert(), { laut: 0, stumm: true });
    assert.deepEqual(await seite.evaluate(() => [zarvik.P.neu.muted, zarvik.P.orig.muted]), [
      true,
      true,
    ]);
    await seite.evaluate(() => document.activeElement.blur());
    await seite.keyboard.press("m");
    assert.deepEqual(await gespeichert(), { laut: 0.5, stumm: false });
    assert.equal(
      await seite.evaluate(() => zarvik.P.el.querySelector('[data-sp="stumm"]').textContent),
      "🔊",
    );

    // A new page takes the stored volume.
    const zweite = await seiteMitSprache(browser, stand, {
      vorher: (s) =>
        s.addInitScript(() =>
          localStorage.setItem("zarvik-abspieler", JSON.stringify({ laut: 0.3, stumm: 1 })),
        ),
    });
    assert.deepEqual(await zweite.evaluate(() => [zarvik.P.laut, zarvik.P.stumm]), [0.3, true]);
    await ohneFehler(zweite);
  });

  test("removing the job empties the player", async () => {
    await seite.click(`[data-weg="${id}"]`);
    assert.deepEqual(
      await seite.evaluate(() => [zarvik.P.job, zarvik.P.quelle, zarvik.P.neu.getAttribute("src")]),
      [null, null, null],
    );
  });
});

test("a failed render shows its error text as text", async () => {
  const seite = await seiteMitSprache(browser, stand);
  const weg = videoMachen(stand.ordner, "a<b>fett<i>.mp4", { sekunden: 2 });
  const id = await jobAusAblage(seite, weg);
  rmSync(weg);
  await seite.click('[data-tun="vorschau"]');
  await seite.waitForFunction((i) => zarvik.jobVon(i).vs.fehler, id, { timeout: 60000 });
  const zeile = await seite.evaluate(() => {
    const el = document.querySelector(".vs-fehler");
    return { text: el.textContent, fett: el.querySelectorAll("b").length };
  });
  assert.ok(zeile.text.startsWith("Vorschau ging nicht: "), zeile.text);
  assert.ok(zeile.text.includes("a<b>fett<i>.mp4"), zeile.text);
  assert.equal(zeile.fett, 0);
  await ohneFehler(seite);
});

// The queue in Chromium against the test host and the real core: adding by dialog and drop, what
// follows an analysis, removing, apply-to-all with its undo, hints and the saving's sign.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;
let stand;
let video;
let zweiSpuren;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  video = videoMachen(stand.ordner, "clip.mp4");
  zweiSpuren = videoMachen(stand.ordner, "zwei.mkv", { spuren: 2 });
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
});

// Every command the page calls from now on, with its arguments, in window.gerufen.
function aufrufeMerken(seite) {
  return seite.evaluate(() => {
    window.gerufen = [];
    window.beantwortet = 0; // replies and errors; counted before the page's own code sees them
    const echt = zarvik.kernruf.rufe;
    zarvik.kernruf.rufe = (name, args) => {
      window.gerufen.push([name, structuredClone(args)]);
      const antwort = echt(name, args);
      antwort.then(
        () => window.beantwortet++,
        () => window.beantwortet++,
      );
      return antwort;
    };
  });
}

async function gelesen(seite, pfad) {
  const id = await seite.evaluate((p) => (zarvik.hinzufuegen([p]), zarvik.S.jobs.at(-1).id), pfad);
  await seite.waitForFunction((i) => zarvik.jobVon(i)?.plan, id);
  return id;
}

const toast = (seite) =>
  seite.evaluate(() => ({
    text: document.getElementById("meldung").textContent,
    rot: document.getElementById("meldung").classList.contains("rot"),
  }));

describe("adding videos", () => {
  const faelle = [
    { name: "capitals", pfade: ["/v/A.MKV"], genommen: ["/v/A.MKV"] },
    {
      name: "a mix",
      pfade: ["/v/a.mp4", "/v/b.txt", "/v/c.M2TS"],
      genommen: ["/v/a.mp4", "/v/c.M2TS"],
    },
    { name: "names without a dot", pfade: ["/v/film", "/v/mkv"], genommen: ["/v/mkv"] },
    { name: "no dot only", pfade: ["/v/film"], genommen: [] },
    { name: "a folder", pfade: ["/v/ordner"], genommen: [] },
    { name: "a text file only", pfade: ["/v/notiz.txt"], genommen: [] },
  ];
  for (const fall of faelle) {
    test(`a drop of ${fall.name}`, async () => {
      const seite = await seiteMitSprache(browser, stand);
      const r = await seite.evaluate((pfade) => {
        zarvik.ablegen({ art: "enter" });
        const zieht = document.body.classList.contains("zieht");
        zarvik.ablegen({ art: "drop", pfade });
        return {
          zieht,
          danach: document.body.classList.contains("zieht"),
          jobs: zarvik.S.jobs.map((j) => j.pfad),
        };
      }, fall.pfade);
      assert.deepEqual(r, { zieht: true, danach: false, jobs: fall.genommen });
      if (fall.genommen.length === 0)
        assert.deepEqual(await toast(seite), {
          text: "Das sieht nicht nach einem Video aus.",
          rot: true,
        });
      await ohneFehler(seite);
    });
  }

  test("a drop through the shell adds the video once; the second of the same path is skipped", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await stand.anfrage("POST", "/attrappe/ablage", { pfade: [video, video, "/v/x.doc"] });
    await seite.waitForFunction(() => zarvik.S.jobs.length === 1 && zarvik.S.jobs[0].plan);
    await seite.evaluate((p) => zarvik.hinzufuegen([p]), video);
    assert.deepEqual(await seite.evaluate(() => zarvik.S.jobs.map((j) => j.name)), ["clip.mp4"]);
    await ohneFehler(seite);
  });

  test("the dialog offers videos and all files; every chosen file is taken", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const vorher = (await stand.aufrufe()).length;
    await stand.antwortenVorgeben([[video, "/v/CLIP.MP4"]]);
    await seite.click("#hinzu");
    await seite.waitForFunction(() => zarvik.S.jobs.length === 2);
    const aufruf = (await stand.aufrufe()).slice(vorher).find((a) => a.name === "dialog.oeffnen");
    assert.deepEqual(aufruf.args, {
      titel: "Choose videos",
      mehrere: true,
      filter: [
        {
          name: "Videos",
          endungen: [
            "mp4",
            "mkv",
            "mov",
            "avi",
            "webm",
            "m4v",
            "flv",
            "ts",
            "mts",
            "m2ts",
            "wmv",
            "mpg",
            "mpeg",
            "vob",
            "3gp",
          ],
        },
        { name: "All files", endungen: ["*"] },
      ],
    });
    assert.deepEqual(
      await seite.evaluate(() => [
        zarvik.S.jobs.map((j) => j.pfad),
        zarvik.S.aktiv === zarvik.S.jobs[0].id,
      ]),
      [[video, "/v/CLIP.MP4"], true],
    );
    // A cancelled dialog adds nothing.
    await seite.evaluate(() => zarvik.waehlen());
    assert.equal(await seite.evaluate(() => zarvik.S.jobs.length), 2);
    await seite.waitForFunction(() => zarvik.S.jobs[1].status === "fehler");
    await ohneFehler(seite);
  });

  test("without tools nothing is added", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const r = await seite.evaluate((p) => {
      zarvik.S.umg = { ...zarvik.S.umg, werkzeug: null };
      zarvik.hinzufuegen([p]);
      return zarvik.S.jobs.length;
    }, video);
    assert.equal(r, 0);
    assert.deepEqual(await toast(seite), {
      text: "Erst ffmpeg einrichten, dann Videos hinzufügen.",
      rot: true,
    });
    await ohneFehler(seite);
  });
});

describe("after the analysis", () => {
  test("gains per track with guessed roles and the loudness of both tracks", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await aufrufeMerken(seite);
    const id = await gelesen(seite, zweiSpuren);
    await seite.waitForFunction((i) => zarvik.jobVon(i).mess, id);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      return {
        pegel: job.e.ton.pegel,
        mess: job.mess.map((m) => m.nr),
        messung: job.tonMessung,
        ton: window.gerufen.filter(([n]) => n === "ton_messen").map(([, a]) => a.id === i + "-t"),
      };
    }, id);
    assert.deepEqual(r.pegel, [
      { nr: 0, db: 0, rolle: "mikro" },
      { nr: 1, db: 0, rolle: "musik" },
    ]);
    assert.deepEqual(r.mess, [0, 1]);
    assert.equal(r.messung, "fertig");
    assert.deepEqual(r.ton, [true]);
    await ohneFehler(seite);
  });

  test("three still frames in the strip and the thumbnail", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await aufrufeMerken(seite);
    const id = await gelesen(seite, zweiSpuren);
    await seite.waitForFunction((i) => zarvik.jobVon(i).bilder.filter(Boolean).length === 3, id);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      return {
        bilder: job.bilder.map((b) => b.startsWith("data:image/jpeg;base64,")),
        // The queue's own frames; the preview's timeline asks for narrower ones.
        stellen: window.gerufen
          .filter(([n, a]) => n === "standbild" && a.breite === undefined)
          .map(([, a]) => a.sek / job.info.dauer),
        streifen: document.querySelectorAll("#haupt .streifen img").length,
        daumen: document
          .querySelector(".daumen")
          .style.backgroundImage.startsWith('url("data:image/jpeg'),
      };
    }, id);
    assert.deepEqual(r.bilder, [true, true, true]);
    // At shares of the measured length, which the audio's padding makes a little over 2 s.
    assert.deepEqual(
      r.stellen.map((s) => Math.round(s * 100) / 100),
      [0.12, 0.5, 0.86],
    );
    assert.equal(r.streifen, 3);
    assert.equal(r.daumen, true);
    await ohneFehler(seite);
  });

  test("one audio track is not measured at once", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await aufrufeMerken(seite);
    await gelesen(seite, video);
    // The analysis' follow-ups are asked for at once, a measurement before the three still frames.
    const namen = await seite.evaluate(() => window.gerufen.map(([n]) => n));
    assert.deepEqual(namen.slice(0, 5), [
      "analysieren",
      "planen",
      "standbild",
      "standbild",
      "standbild",
    ]);
    assert.ok(!namen.includes("ton_messen"), namen.join());
    await ohneFehler(seite);
  });

  test("a job removed while it is read starts nothing when its analysis answers", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await aufrufeMerken(seite);
    await seite.evaluate((p) => {
      zarvik.hinzufuegen([p]);
      zarvik.entfernen(zarvik.S.jobs[0].id);
    }, zweiSpuren);
    // Once the analysis has answered, whatever it would start has been asked for.
    await seite.waitForFunction(
      () => window.gerufen.length >= 3 && window.beantwortet === window.gerufen.length,
    );
    const r = await seite.evaluate(() => ({
      namen: window.gerufen.map(([n, a]) => n + (a.id ? " " + a.id.slice(-2) : "")),
      jobs: zarvik.S.jobs.length,
      liste: document.getElementById("liste").children.length,
      haupt: document.querySelector("#haupt h1").textContent,
    }));
    assert.deepEqual(r.namen, ["analysieren", "abbrechen -t", "abbrechen -v"]);
    assert.deepEqual([r.jobs, r.liste], [0, 0]);
    assert.equal(r.haupt, "Videos kleiner machen, ohne dass man es sieht.");
    await ohneFehler(seite);
  });
});

describe("removing and selecting", () => {
  test("the selected job leaves and the first one is selected; running jobs offer no ×", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const a = await gelesen(seite, video);
    const b = await gelesen(seite, zweiSpuren);
    await seite.click(`[data-job="${b}"] .job-name`);
    assert.equal(await seite.evaluate(() => zarvik.S.aktiv), b);
    await seite.evaluate((i) => ((zarvik.jobVon(i).status = "kodiert"), zarvik.zeichne()), a);
    assert.equal(await seite.locator(`[data-job="${a}"] .weg`).count(), 0);
    await seite.evaluate((i) => ((zarvik.jobVon(i).status = "bereit"), zarvik.zeichne()), a);
    await seite.click(`[data-job="${b}"] .weg`);
    assert.deepEqual(await seite.evaluate(() => [zarvik.S.jobs.length, zarvik.S.aktiv]), [1, a]);
    await ohneFehler(seite);
  });

  // Each of these redraws the region the focus is in; the focus stays on the same element, so
  // that the next Tab goes on from there.
  test("the focus stays on the entry, the choice and the bar's button that redrew under it", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const a = await gelesen(seite, video);
    const b = await gelesen(seite, zweiSpuren);
    const fokus = () =>
      seite.evaluate(() => {
        const el = document.activeElement;
        return el === document.body ? "body" : el.outerHTML.slice(0, el.outerHTML.indexOf(">") + 1);
      });

    await seite.focus(`#liste [data-job="${b}"]`);
    const eintrag = await fokus();
    await seite.keyboard.press("Enter");
    assert.equal(await seite.evaluate(() => zarvik.S.aktiv), b);
    assert.equal(await fokus(), eintrag.replace('aria-current="false"', 'aria-current="true"'));
    await seite.keyboard.press("Tab");
    assert.match(await fokus(), new RegExp(`data-weg="${b}"`));

    const hevc = `#haupt [data-setze="codec"][data-wert='"hevc"']`;
    await seite.evaluate((i) => (window.alterPlan = zarvik.jobVon(i).plan), b);
    await seite.focus(hevc);
    await seite.keyboard.press("Enter");
    await seite.waitForFunction((i) => zarvik.jobVon(i).plan !== window.alterPlan, b);
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).e.codec, b), "hevc");
    assert.match(await fokus(), /data-setze="codec" data-wert="&quot;hevc&quot;"/);

    // "Kodieren" becomes "Abbrechen" while the encode runs, and that "Im Ordner zeigen".
    await seite.evaluate((i) => (zarvik.jobVon(i).e.qualitaet = { art: "fest", wert: 40 }), a);
    await seite.click(`#liste [data-job="${a}"]`);
    await seite.focus('#leiste [data-tun="kodieren"]');
    await seite.keyboard.press("Enter");
    assert.match(await fokus(), /data-tun="abbrechen"/);
    await seite.waitForFunction((i) => zarvik.jobVon(i).status === "fertig", a, {
      timeout: 120000,
    });
    assert.match(await fokus(), /data-tun="zeigen"/);
    await ohneFehler(seite);
  });
});

describe("apply to all", () => {
  test("skips running and finished jobs, waits for one being read, and undoes", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const quelle = await gelesen(seite, video);
    const fertig = await gelesen(seite, videoMachen(stand.ordner, "fertig.mp4"));
    const bereit = await gelesen(seite, zweiSpuren);
    const r = await seite.evaluate(
      (ids) => {
        Object.assign(zarvik.jobVon(ids.fertig), {
          status: "fertig",
          fertig: { pfad: "/x.mp4", bytes: 1 },
        });
        Object.assign(zarvik.jobVon(ids.quelle).e, { codec: "hevc", zusatz: "klein", start: 1 });
        zarvik.jobVon(ids.quelle).stufe = "archiv";
        zarvik.jobVon(ids.bereit).e.ton.spuren = [1];
        zarvik.jobVon(ids.bereit).ergebnis = { q: 30 };
        zarvik.S.aktiv = ids.quelle;
        zarvik.zeichne();
        return { text: document.querySelector(".fueralle").textContent };
      },
      { quelle, fertig, bereit },
    );
    assert.match(
      r.text,
      /^2 Videos in der Warteschlange\. Gehören sie zusammen\?.*Für alle 1 anderen übernehmen$/,
    );
    // The fourth is still being read when the settings go over.
    const lesend = await seite.evaluate(
      (p) => {
        zarvik.hinzufuegen([p]);
        const id = zarvik.S.jobs.at(-1).id;
        document.querySelector('[data-tun="fueralle"]').click();
        return id;
      },
      videoMachen(stand.ordner, "vier.mp4"),
    );
    assert.deepEqual(await toast(seite), {
      text: "Auf 2 Videos übertragen (1 laufende oder fertige ausgelassen). Einzelne kannst du danach anpassen.",
      rot: false,
    });
    await seite.waitForFunction((i) => zarvik.jobVon(i).plan?.zielpfad.includes("klein"), lesend);
    const nachher = await seite.evaluate(
      (ids) =>
        ids.map((i) => {
          const j = zarvik.jobVon(i);
          return [
            j.e.codec,
            j.e.zusatz,
            j.e.start,
            j.stufe,
            j.e.ton.spuren,
            j.e.ton.pegel.length,
            j.ergebnis,
          ];
        }),
      [bereit, lesend, fertig],
    );
    assert.deepEqual(nachher, [
      ["hevc", "klein", null, "archiv", [], 2, null], // two tracks against one: its own tracks
      ["hevc", "klein", null, "archiv", [], 1, null],
      ["av1", "", null, "ausgewogen", [], 1, null],
    ]);
    assert.match(
      await seite.locator(".fueralle").textContent(),
      /gelten jetzt für 2 weitere.*Rückgängig.*Nochmal übertragen/,
    );
    await seite.click('[data-tun="fueralle-zurueck"]');
    assert.deepEqual(await toast(seite), { text: "Rückgängig gemacht.", rot: false });
    const zurueck = await seite.evaluate(
      (ids) =>
        ids.map((i) => {
          const j = zarvik.jobVon(i);
          return [j.e.codec, j.e.zusatz, j.stufe, j.e.ton.spuren, j.e.ton.pegel];
        }),
      [bereit, lesend],
    );
    assert.deepEqual(zurueck, [
      [
        "av1",
        "",
        "ausgewogen",
        [1],
        [
          { nr: 0, db: 0, rolle: "mikro" },
          { nr: 1, db: 0, rolle: "musik" },
        ],
      ],
      // saved while it was read: the entries of its analysis stay
      ["av1", "", "ausgewogen", [], [{ nr: 0, db: 0, rolle: "" }]], // mp4 keeps no track title
    ]);
    assert.equal(await seite.evaluate(() => zarvik.S.rueckgaengig), null);
    await ohneFehler(seite);
  });

  test("with nothing else to change: the red toast and no undo", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const a = await gelesen(seite, video);
    await seite.evaluate((i) => zarvik.fuerAlle(zarvik.jobVon(i)), a);
    assert.deepEqual(await toast(seite), {
      text: "No other videos that could be changed.",
      rot: true,
    });
    assert.equal(await seite.evaluate(() => zarvik.S.rueckgaengig), null);
    await ohneFehler(seite);
  });
});

describe("hints", () => {
  test("a 2160-line source, five tracks with two chosen, HDR to H.264", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video);
    const hinweise = () =>
      seite.evaluate(() =>
        [...document.querySelectorAll("#haupt .hinweis")].map((h) => [
          h.querySelector("p").textContent,
          h.querySelector("button")?.dataset.tun ?? null,
          h.classList.contains("ist-rot"),
        ]),
      );
    await seite.evaluate(async (i) => {
      const job = zarvik.jobVon(i);
      Object.assign(job.info, { hoehe: 2160, breite: 3840 });
      await zarvik.planen(job);
    }, id);
    let h = await hinweise();
    assert.match(h[0][0], /Für Bunny bringt 2160p nichts/);
    assert.deepEqual(h[0].slice(1), ["auf1080", false]);
    await seite.click('[data-tun="auf1080"]');
    await seite.waitForFunction((i) => zarvik.jobVon(i).plan.hoehe === 1080, id);
    h = await hinweise();
    assert.equal(
      h.some(([t]) => t.includes("Bunny zeigt")),
      false,
      JSON.stringify(h),
    );

    await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.info.ton = [0, 1, 2, 3, 4].map((nr) => ({ ...job.info.ton[0], nr, index: nr + 1 }));
      job.e.ton.spuren = [0, 2];
      Object.assign(job.info, { hdr: true });
      job.e.codec = "h264";
      zarvik.zeichne();
    }, id);
    h = await hinweise();
    assert.deepEqual(h.slice(0, 3), [
      ["Das Video hat 2 Tonspuren. Bunny spielt nur die erste ab.", "mischen", false],
      [
        "HDR-Video: sieht bei Bunny (kostenlos) und auf normalen Bildschirmen blass aus.",
        "sdr",
        false,
      ],
      [
        "HDR braucht 10 Bit – mit dieser Wahl würde es 8 Bit und sähe falsch aus. Nimm AV1/HEVC oder rechne in ein normales Bild um.",
        "sdr",
        true,
      ],
    ]);
    // Target mode without VMAF in Debian's ffmpeg: the last hint says so, in red.
    assert.deepEqual(h.at(-1), [
      "Deine ffmpeg-Version kann kein VMAF. Die Qualität wird nur geschätzt, nicht gemessen.",
      null,
      true,
    ]);
    await seite.click('[data-tun="mischen"]');
    await seite.waitForFunction(() => !document.querySelector('#haupt [data-tun="mischen"]'));
    await ohneFehler(seite);
  });

  test("copying the picture, and re-encoding after all only when the change is taken", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const id = await gelesen(seite, video);
    await seite.evaluate((i) => {
      zarvik.jobVon(i).ergebnis = {
        q: 30,
        bytes: 3e6,
        quelleBytes: 2e6,
        lohntNicht: true,
        punkte: [],
        proben: 3,
      };
      zarvik.zeichne();
    }, id);
    assert.match(
      await seite.locator(".hinweis", { hasText: "Re-encoded" }).textContent(),
      /about 3 MB – the original is 2 MB/,
    );
    await seite.click('[data-tun="kopieren"]');
    assert.match(
      await seite.locator(".hinweis", { hasText: "copied unchanged" }).textContent(),
      /^The picture is copied unchanged\. Scenario/,
    );
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.status = "sucht";
      zarvik.neuKodieren(job);
      const verweigert = [job.e.bildKopieren, job.keineAutoKopie];
      job.status = "bereit";
      zarvik.neuKodieren(job);
      return { verweigert, danach: [job.e.bildKopieren, job.keineAutoKopie, job.autoKopie] };
    }, id);
    assert.deepEqual(r, { verweigert: [true, undefined], danach: [false, true, false] });
    await ohneFehler(seite);
  });
});

describe("the saving's sign", () => {
  const faelle = [
    { nachher: 105e6, text: "+5 %" },
    { nachher: 88e6, text: "−12 %" },
  ];
  for (const fall of faelle) {
    test(`100 MB to ${fall.nachher / 1e6} MB: ${fall.text} in the queue, the result box and the bar`, async () => {
      const seite = await seiteMitSprache(browser, stand);
      const id = await gelesen(seite, video);
      const r = await seite.evaluate(
        ({ i, nachher }) => {
          const job = zarvik.jobVon(i);
          job.info.groesse = 100e6;
          Object.assign(job, {
            status: "fertig",
            fertig: { pfad: "/v/clip (Zarvik AV1).mp4", bytes: nachher },
          });
          zarvik.zeichne();
          return [
            document.querySelector(".job-status").textContent,
            document.querySelector(".ergebnis .gross").textContent,
            document.querySelector("#leiste .ersparnis").textContent,
          ];
        },
        { i: id, nachher: fall.nachher },
      );
      assert.deepEqual(r, [`✓ ${fall.nachher / 1e6} MB (${fall.text})`, fall.text, fall.text]);
      await ohneFehler(seite);
    });
  }

  test("a source of size 0 gives no saving figure", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.info.groesse = 0;
      Object.assign(job, { status: "fertig", fertig: { pfad: "/v/x.mp4", bytes: 5e6 } });
      zarvik.zeichne();
      return [
        document.querySelector(".job-status").textContent,
        document.querySelector(".ergebnis .gross"),
        document.querySelector("#leiste .ersparnis").textContent,
        document.body.textContent.includes("NaN"),
      ];
    }, id);
    assert.deepEqual(r, ["✓ 5 MB", null, "–", false]);
    await ohneFehler(seite);
  });
});

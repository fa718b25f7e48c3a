// Estimates and encodes in Chromium against the test host and the real core with Debian's
// ffmpeg: one job in fixed and in target mode, the two batches and stopping them, failures, the
// bottom bar, the curve and the close guard.

import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;
let stand;
let video;
let lang;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
  video = videoMachen(stand.ordner, "clip.mp4", { sekunden: 4 });
  // Long enough that a cancel reaches it while it runs.
  lang = videoMachen(stand.ordner, "lang.mp4", { sekunden: 60, groesse: "640x360" });
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
});

async function gelesen(seite, pfad, mitFest) {
  const id = await seite.evaluate(
    ({ p, fest }) => {
      zarvik.hinzufuegen([p]);
      const job = zarvik.S.jobs.at(-1);
      // x264 at its fastest keeps the real encodes short.
      Object.assign(job.e, { codec: "h264", geraet: "cpu", gruendlichkeit: 1, zusatz: job.id });
      if (fest) job.e.qualitaet = { art: "fest", wert: 30 };
      return job.id;
    },
    { p: pfad, fest: mitFest },
  );
  await seite.waitForFunction((i) => zarvik.jobVon(i)?.plan, id);
  return id;
}

// The queue lines and the toasts while it runs, and whether every progress event found the same
// queue entry in place.
function mitschreiben(seite) {
  return seite.evaluate(() => {
    window.zeilen = [];
    window.toasts = [];
    window.knoten = new Set();
    new MutationObserver(() =>
      window.toasts.push(document.getElementById("meldung").textContent),
    ).observe(document.getElementById("meldung"), {
      childList: true,
      characterData: true,
      subtree: true,
    });
    for (const name of ["fortschritt", "suche"])
      huelle.listen(name, ({ id }) => {
        const el = document.querySelector(`#liste [data-job="${id}"]`);
        if (el) {
          if (!el.dataset.marke) el.dataset.marke = String(window.knoten.size);
          window.knoten.add(el.dataset.marke + ":" + zarvik.jobVon(id).status);
          window.zeilen.push(el.querySelector(".job-status").textContent);
        }
      });
  });
}

const teile = () => readdirSync(stand.ordner).filter((n) => n.endsWith(".teil"));

describe("one job", () => {
  test("fixed mode: estimate, then encode with progress in place and the finished line", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, lang, true);
    await mitschreiben(seite);
    // The search's events reach the page before its answer, as the core sent them.
    await seite.evaluate((i) => {
      const echt = zarvik.kernruf.rufe;
      zarvik.kernruf.rufe = (name, args) => {
        const antwort = echt(name, args);
        if (name === "suchen")
          antwort.then(() => (window.standBeiAntwort = zarvik.jobVon(i).stand));
        return antwort;
      };
    }, id);
    await seite.click('#leiste [data-tun="probe"]');
    assert.equal(await seite.evaluate(() => zarvik.S.laeuft), true);
    await seite.waitForFunction(
      (i) => zarvik.jobVon(i).status === "bereit" && zarvik.jobVon(i).ergebnis,
      id,
      { timeout: 120000 },
    );
    assert.deepEqual(
      await seite.evaluate(() => [window.standBeiAntwort.schritt, window.standBeiAntwort.anteil]),
      ["fertig", 1],
    );
    const nachProbe = await seite.evaluate(
      (i) => ({
        zeile: document.querySelector(`[data-job="${i}"] .job-status`).innerHTML,
        detail: document.querySelector("#leiste .detail").textContent,
        laeuft: zarvik.S.laeuft,
        ziel: zarvik.jobVon(i).ergebnis.ziel,
      }),
      id,
    );
    assert.match(
      nachProbe.zeile,
      /^<span class="(gut|schlecht)">(geschätzt [\d,]+ [KMG]B \([−+]\d+ %\)|.* lohnt nicht – Bild wird übernommen)<\/span>$/,
    );
    assert.equal(nachProbe.laeuft, false);
    assert.equal(nachProbe.ziel, 0);
    assert.doesNotMatch(nachProbe.detail, /Ziel/); // a fixed value has no target
    await seite.evaluate((i) => (zarvik.jobVon(i).ergebnis.lohntNicht = false), id);
    await seite.click('#leiste [data-tun="kodieren"]');
    await seite.waitForFunction((i) => zarvik.jobVon(i).status === "fertig", id, {
      timeout: 120000,
    });
    const r = await seite.evaluate(
      (i) => ({
        zeile: document.querySelector(`[data-job="${i}"] .job-status`).textContent,
        knoten: [...window.knoten].filter((k) => k.endsWith(":kodiert")),
        zeilen: window.zeilen.filter((z) => z.startsWith("kodiert")),
        toasts: window.toasts,
        fertig: zarvik.jobVon(i).fertig,
        laeuft: zarvik.S.laeuft,
        knopf: document.querySelector("#leiste .leiste-knoepfe").textContent,
      }),
      id,
    );
    assert.match(r.zeile, /^✓ [\d,]+ [KM]B \([−+]\d+ %\)$/);
    assert.equal(r.knoten.length, 1, "every progress event found the same entry"); // in place
    assert.ok(
      r.zeilen.length > 0 && r.zeilen.every((z) => /^kodiert \d+ %$/.test(z)),
      r.zeilen.join(),
    );
    assert.ok(
      r.toasts.some((t) => t.startsWith("Fertig: lang.mp4 → ")),
      r.toasts.join(),
    );
    assert.ok(existsSync(r.fertig.pfad) && r.fertig.bytes > 0);
    assert.deepEqual([r.laeuft, r.knopf], [false, "Im Ordner zeigen"]);
    assert.deepEqual(teile(), []);
    await ohneFehler(seite);
  });

  test("target mode in English: encoding without an estimate estimates first", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const id = await gelesen(seite, video, false);
    await mitschreiben(seite);
    await seite.evaluate(() => {
      window.gerufen = [];
      const echt = zarvik.kernruf.rufe;
      zarvik.kernruf.rufe = (name, args) => (window.gerufen.push([name, args.q]), echt(name, args));
    });
    assert.match(await seite.locator("#leiste .detail").textContent(), /^No estimate yet\./);
    await seite.click('#leiste [data-tun="kodieren"]');
    await seite.waitForFunction((i) => ["fertig", "fehler"].includes(zarvik.jobVon(i).status), id, {
      timeout: 120000,
    });
    const r = await seite.evaluate(
      (i) => ({
        status: zarvik.jobVon(i).status,
        fehler: zarvik.jobVon(i).fehler,
        gerufen: window.gerufen.filter(([n]) => n === "suchen" || n === "kodieren"),
        q: zarvik.jobVon(i).ergebnis.q,
        zeile: document.querySelector(`[data-job="${i}"] .job-status`).textContent,
        suche: [...window.knoten].some((k) => k.endsWith(":sucht")),
        ersparnis: document.querySelector("#leiste .ersparnis").textContent,
        vorher: document.querySelector("#leiste .zeile span").textContent,
        toasts: window.toasts,
      }),
      id,
    );
    assert.equal(r.status, "fertig", r.fehler);
    assert.deepEqual(r.gerufen, [
      ["suchen", undefined],
      ["kodieren", r.q],
    ]);
    assert.match(r.zeile, /^✓ [\d.]+ [KM]B \([−+]\d+ %\)$/);
    assert.equal(r.suche, true);
    assert.match(r.ersparnis, /^[−+]\d+ %$/);
    assert.equal(r.vorher, "Before");
    assert.ok(
      r.toasts.some((t) => t.startsWith("Done: clip.mp4 → ")),
      r.toasts.join(),
    );
    await ohneFehler(seite);
  });

  test("a failed encode shows its error, clears the running flag and can be tried again", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video, true);
    const r = await seite.evaluate(async (i) => {
      const job = zarvik.jobVon(i);
      job.info = { ...job.info, pfad: "/gibt/es/nicht.mp4" };
      const ok = await zarvik.kodieren(job);
      return {
        ok,
        status: job.status,
        laeuft: zarvik.S.laeuft,
        box: document.querySelector(".ergebnis.ist-rot pre")?.textContent,
      };
    }, id);
    assert.deepEqual([r.ok, r.status, r.laeuft], [false, "fehler", false]);
    assert.ok(r.box.length > 0);
    await seite.click('[data-tun="nochmal"]');
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).status, id), "bereit");
    await ohneFehler(seite);
  });

  test("an estimate that does not pay off copies the picture once, never after re-encode was chosen", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video, true);
    const r = await seite.evaluate(async (i) => {
      const job = zarvik.jobVon(i);
      const kein = {
        q: 30,
        bytes: 9e9,
        quelleBytes: 1e5,
        lohntNicht: true,
        punkte: [],
        proben: 1,
        tonKbps: 0,
        videoKbps: 1,
      };
      job.ergebnis = { ...kein };
      const planVorher = job.plan.zielpfad;
      const warten = zarvik.kodieren(job);
      const toast = document.getElementById("meldung").textContent;
      await warten;
      const erst = { kopie: job.e.bildKopieren, auto: job.autoKopie, toast, status: job.status };
      // The copy plans anew; its reply comes after the encode's.
      for (let n = 0; n < 500 && job.plan.zielpfad === planVorher; n++)
        await new Promise((f) => setTimeout(f, 10));
      erst.neuGeplant = job.plan.zielpfad !== planVorher || job.plan.befehl.includes("-c:v copy");
      zarvik.neuKodieren(job);
      job.ergebnis = { ...kein };
      await zarvik.kodieren(job);
      return { erst, danach: { kopie: job.e.bildKopieren, status: job.status } };
    }, id);
    assert.deepEqual(r.erst, {
      kopie: true,
      auto: true,
      status: "fertig",
      neuGeplant: true,
      toast:
        "clip.mp4: neu kodiert nicht kleiner (9,0 GB statt 100 KB) – Bild wird unverändert übernommen.",
    });
    assert.deepEqual(r.danach, { kopie: false, status: "fertig" });
    await ohneFehler(seite);
  });
});

describe("batches", () => {
  test("encode all over three jobs, cancelled during the second", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await gelesen(seite, video, true);
    const b = await gelesen(seite, lang, true);
    const c = await gelesen(seite, videoMachen(stand.ordner, "drei.mp4"), true);
    await mitschreiben(seite);
    assert.equal(await seite.locator("#alle").textContent(), "Alle 3 kodieren");
    await seite.click("#alle");
    assert.deepEqual(await seite.evaluate(() => zarvik.S.jobs.map((j) => j.status)), [
      "kodiert",
      "wartet",
      "wartet",
    ]);
    await seite.waitForFunction(
      (i) => zarvik.jobVon(i).status === "kodiert" && zarvik.jobVon(i).fort,
      b,
      { timeout: 120000 },
    );
    assert.equal(await seite.evaluate(() => zarvik.S.aktiv), b);
    await seite.click('#leiste [data-tun="abbrechen"]');
    await seite.waitForFunction(
      () =>
        !zarvik.S.laeuft &&
        document.getElementById("meldung").textContent === "Warteschlange angehalten.",
      null,
      { timeout: 60000 },
    );
    const r = await seite.evaluate(() => ({
      status: zarvik.S.jobs.map((j) => j.status),
      toasts: window.toasts,
      stopp: zarvik.S.stopp,
    }));
    assert.deepEqual(r.status, ["fertig", "abgebrochen", "bereit"]);
    assert.ok(r.toasts.includes("Abgebrochen – die halbe Datei ist gelöscht."));
    assert.equal(r.stopp, false);
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).fertig, c), null);
    assert.deepEqual(teile(), []);
    await ohneFehler(seite);
  });

  test("test all over three jobs, cancelled during the second", async () => {
    const seite = await seiteMitSprache(browser, stand);
    for (const p of [video, lang, videoMachen(stand.ordner, "drei-b.mp4")])
      await gelesen(seite, p, false);
    assert.equal(await seite.locator("#alleProben").textContent(), "Alle 3 proben");
    await seite.click("#alleProben");
    assert.deepEqual(
      await seite.evaluate(() => zarvik.S.jobs.map((j) => [j.status, !!j.probeWartet])),
      [
        ["sucht", false],
        ["wartet", true],
        ["wartet", true],
      ],
    );
    assert.equal(
      await seite.evaluate(() => document.querySelectorAll(".job-status")[2].textContent),
      "wartet auf Probe …",
    );
    await seite.waitForFunction(() => zarvik.S.jobs[1].status === "sucht", null, {
      timeout: 120000,
    });
    await seite.evaluate(() => ((zarvik.S.aktiv = zarvik.S.jobs[1].id), zarvik.zeichne()));
    await seite.click('#leiste [data-tun="abbrechen"]');
    await seite.waitForFunction(
      () =>
        !zarvik.S.laeuft && document.getElementById("meldung").textContent === "Proben angehalten.",
      null,
      { timeout: 60000 },
    );
    const r = await seite.evaluate(() =>
      zarvik.S.jobs.map((j) => [j.status, !!j.ergebnis, j.probeWartet]),
    );
    assert.deepEqual(r, [
      ["bereit", true, undefined],
      ["bereit", false, undefined],
      ["bereit", false, undefined],
    ]);
    await ohneFehler(seite);
  });

  test("test all skips a job removed while it waits", async () => {
    const seite = await seiteMitSprache(browser, stand);
    for (const p of [video, videoMachen(stand.ordner, "weg.mp4")]) await gelesen(seite, p, false);
    await seite.evaluate(() => {
      window.gesucht = [];
      const echt = zarvik.kernruf.rufe;
      zarvik.kernruf.rufe = (name, args) => (
        name === "suchen" && window.gesucht.push(args.id),
        echt(name, args)
      );
      zarvik.alleProben();
      zarvik.entfernen(zarvik.S.jobs[1].id);
    });
    await seite.waitForFunction(
      () =>
        !zarvik.S.laeuft && /^Proben fertig/.test(document.getElementById("meldung").textContent),
      null,
      { timeout: 120000 },
    );
    assert.deepEqual(
      await seite.evaluate(() => [
        window.gesucht.length,
        zarvik.S.jobs.length,
        zarvik.S.jobs[0].status,
      ]),
      [1, 1, "bereit"],
    );
    await ohneFehler(seite);
  });
});

describe("the bottom bar and the curve", () => {
  test("a button under the pointer survives progress redraws", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video, true);
    await seite.evaluate(
      (i) => (
        (zarvik.jobVon(i).status = "kodiert"),
        (zarvik.jobVon(i).fort = { anteil: 0.01, bytes: 1000 }),
        zarvik.zeichne()
      ),
      id,
    );
    await seite.hover('#leiste [data-tun="abbrechen"]');
    const r = await seite.evaluate((i) => {
      const knopf = document.querySelector('#leiste [data-tun="abbrechen"]');
      const job = zarvik.jobVon(i);
      const nachher = [];
      for (const anteil of [0.01, 0.1, 0.5]) {
        job.fort = { anteil, bytes: anteil * 2e6, tempo: 2, restSek: 10 };
        zarvik.fortschrittZeichnen(job);
        nachher.push(document.querySelector("#leiste .zeile:nth-child(2) b").textContent);
      }
      return {
        gleich:
          document.querySelector('#leiste [data-tun="abbrechen"]') === knopf &&
          knopf.matches(":hover"),
        nachher,
        detail: document.querySelector("#leiste .detail").textContent,
      };
    }, id);
    assert.equal(r.gleich, true);
    assert.deepEqual(r.nachher, ["?", "2 MB", "2 MB"]); // from 2 % on extrapolated from the bytes written
    assert.equal(r.detail, "50 % kodiert · bisher 1 MB · 2× Echtzeit · noch 10 s");
    await ohneFehler(seite);
  });

  // ffmpeg reports time before the muxer has written anything: a share past 2 % with 0 bytes.
  test("at the start of an encode, before the first bytes, the bar keeps the estimate or shows none", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video, true);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      const schaetzung = { q: 30, ziel: 0, vmaf: 0, bytes: 500000, videoKbps: 1000, punkte: [] };
      schaetzung.tonKbps = zarvik.tonJetzt(job); // the after size is the estimate's bytes
      const bar = () => ({
        ersparnis: document.querySelector("#leiste .ersparnis").textContent,
        nachher: document.querySelector("#leiste .zeile:nth-child(2) b").textContent,
      });
      job.status = "kodiert";
      const faelle = [
        [schaetzung, { anteil: 0.05, bytes: 0 }],
        [null, { anteil: 0.05, bytes: 0 }],
        [null, { anteil: 0.5, bytes: 0 }],
        [schaetzung, { anteil: 0.05, bytes: 20000 }],
      ];
      return {
        vorher: job.info.groesse,
        gesehen: faelle.map(([ergebnis, fort]) => {
          job.ergebnis = ergebnis;
          job.fort = { ...fort, tempo: 1, restSek: 60 };
          zarvik.fortschrittZeichnen(job);
          return bar();
        }),
      };
    }, id);
    const s = (nach) => Math.round(100 - (nach / r.vorher) * 100);
    const mitZeichen = (x) => (x >= 0 ? "−" + x : "+" + -x) + " %";
    assert.deepEqual(r.gesehen, [
      { ersparnis: mitZeichen(s(500000)), nachher: "500 KB" },
      { ersparnis: "–", nachher: "?" },
      { ersparnis: "–", nachher: "?" },
      { ersparnis: mitZeichen(s(400000)), nachher: "400 KB" }, // extrapolated once bytes are written
    ]);
    await ohneFehler(seite);
  });

  test("the after size follows an audio change made after the estimate", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video, true);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      job.ergebnis = {
        q: 30,
        ziel: 95,
        vmaf: 95.4,
        vmafMin: 93,
        bytes: 1e6,
        videoKbps: 1800,
        tonKbps: 0,
        dauerSek: 30,
        punkte: [],
        zielVerfehlt: true,
        proben: 3,
        lohntNicht: false,
        quelleBytes: 2e6,
      };
      job.fort = { anteil: 0.01, bytes: 1 };
      zarvik.zeichneLeiste();
      return {
        nach: document.querySelector("#leiste .zeile:nth-child(2) b").textContent,
        ton: zarvik.tonJetzt(job),
        spanne: zarvik.spanne(job),
        detail: document.querySelector("#leiste .detail").textContent,
      };
    }, id);
    // 1 MB plus the planned audio over the trimmed length
    const erwartet = 1e6 + Math.round(((r.ton * 1000) / 8) * r.spanne);
    assert.equal(r.nach, `${Math.round(erwartet / 1e6)} MB`);
    assert.match(
      r.detail,
      /^VMAF 95,4 \(Ziel 95\) · Bild 1,8 Mbit\/s · Ton \d+ kbit\/s · Dauer 30 s Ziel nicht ganz erreicht/,
    );
    await ohneFehler(seite);
  });

  test("the curve: a sentence without scored points; with them a drawing, a target line only with a target", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const id = await gelesen(seite, video, true);
    const r = await seite.evaluate((i) => {
      const job = zarvik.jobVon(i);
      const punkt = (q, vmaf, bytes, ok) => ({ q, vmaf, vmafMin: vmaf - 1, bytes, ok });
      const basis = { q: 30, vmaf: 95.2, vmafMin: 94, proben: 4, bytes: 1, punkte: [] };
      job.ergebnis = { ...basis, ziel: 95, punkte: [punkt(30, 0, 1e6, false)] };
      const leer = zarvik.kurve(job);
      job.ergebnis = {
        ...basis,
        ziel: 95,
        punkte: [punkt(26, 97, 3e6, true), punkt(30, 95.2, 2e6, true), punkt(34, 92, 1e6, false)],
      };
      const mit = zarvik.kurve(job);
      job.ergebnis = { ...basis, ziel: 0, punkte: [punkt(30, 95.2, 2e6, true)] };
      const fest = zarvik.kurve(job);
      return { leer, mit, fest };
    }, id);
    assert.equal(r.leer, "<p>Gemessen an 4 Proben: Wert 30.</p>");
    assert.match(r.mit, /<line x1="56" x2="550"/);
    assert.match(r.mit, /Ziel 95/);
    assert.equal((r.mit.match(/<circle/g) ?? []).length, 3);
    assert.match(r.mit, /r="6" fill="var\(--bronze\)"/);
    assert.match(r.mit, /<circle cx="460.0" cy="24.0" r="4" fill="var\(--moos\)"\/>/);
    assert.match(r.mit, /fill="var\(--chili\)"/);
    assert.match(r.mit, /Gewählt: Wert 30 mit VMAF 95,2 \(schlechteste Probe 94\)/);
    assert.doesNotMatch(r.fest, /<line/);
    assert.match(r.fest, /<circle cx="260.0" cy="118.0"/); // one point: the middle, a score range of 0 counting as 1
    await ohneFehler(seite);
  });
});

describe("closing the window", () => {
  test("while encoding: Cancel keeps it running, OK cancels it, deletes the partial file and ends", async () => {
    const eigener = await Pruefstand.starten();
    const pfad = videoMachen(eigener.ordner, "lang.mp4", { sekunden: 60, groesse: "640x360" });
    const seite = await seiteMitSprache(browser, eigener);
    const id = await gelesen(seite, pfad, true);
    await seite.evaluate((i) => {
      window.fertig = zarvik.kodieren(zarvik.jobVon(i));
    }, id);
    await seite.waitForFunction((i) => zarvik.jobVon(i).fort, id, { timeout: 60000 });
    // A handler after the page's own runs once the page has decided on the request.
    await seite.evaluate(() => {
      window.entschieden = 0;
      huelle.fenster.beimSchliessen(() => window.entschieden++);
    });
    await eigener.antwortenVorgeben([false, true]);
    await eigener.anfrage("POST", "/attrappe/schliessen");
    await seite.waitForFunction(() => window.entschieden === 1);
    const aufrufe = await eigener.aufrufe();
    assert.deepEqual(
      aufrufe.filter((a) => a.name === "dialog.frage").map((a) => a.args),
      [
        {
          text: "Es wird gerade kodiert. Beim Schließen bricht das ab und die halbe Datei wird gelöscht. Trotzdem schließen?",
        },
      ],
    );
    assert.deepEqual(
      aufrufe.filter((a) => a.name === "fenster.zerstoeren"),
      [],
    );
    // The encode goes on: its progress still comes.
    const fort = await seite.evaluate((i) => zarvik.jobVon(i).fort.anteil, id);
    await seite.waitForFunction(
      ({ i, f }) => zarvik.jobVon(i).fort.anteil > f,
      { i: id, f: fort },
      { timeout: 60000 },
    );
    assert.equal(await seite.evaluate((i) => zarvik.jobVon(i).status, id), "kodiert");
    await eigener.anfrage("POST", "/attrappe/schliessen");
    assert.equal(await eigener.ende, 0);
    assert.deepEqual(
      readdirSync(eigener.ordner).filter((n) => n.endsWith(".teil")),
      [],
    );
    await seite.context().close();
    await eigener.beenden();
  });

  // A question with no answer queued counts as Cancel and would keep the host running.
  test("while only a loudness measurement runs the window closes without a question", async () => {
    const eigener = await Pruefstand.starten();
    const pfad = videoMachen(eigener.ordner, "zwei.mkv", { sekunden: 60, spuren: 2 });
    const seite = await seiteMitSprache(browser, eigener);
    await seite.evaluate((p) => zarvik.hinzufuegen([p]), pfad);
    await seite.waitForFunction(() => zarvik.S.jobs[0].tonMessung === "laeuft");
    await eigener.anfrage("POST", "/attrappe/schliessen");
    assert.equal(await eigener.ende, 0);
    await seite.context().close();
    await eigener.beenden();
  });
});

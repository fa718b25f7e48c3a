// The page's global object against the test host in a real browser: the shell's operations answer
// from queued answers and are recorded, played drops and close requests reach the page's
// handlers, and local files load only from inside their folder.

import assert from "node:assert/strict";
import { mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { browserStarten, Pruefstand, seiteOeffnen } from "./pruefstand.mjs";

let browser;
before(async () => {
  browser = await browserStarten();
});
after(async () => {
  await browser?.close();
});

// Each test within a minute, so a hang shows as the failure of its test.
const frist = { timeout: 60000 };

async function mitSeite(arbeit) {
  const pruefstand = await Pruefstand.starten();
  try {
    const seite = await seiteOeffnen(browser, pruefstand);
    await arbeit(pruefstand, seite);
    await seite.close();
  } finally {
    await pruefstand.beenden();
  }
}

test("queued dialog answers reach the page and every call is recorded", frist, () =>
  mitSeite(async (pruefstand, seite) => {
    const vorgegeben = await pruefstand.antwortenVorgeben([
      ["/v/a.mp4", "/v/B.MKV"],
      "/v/ordner",
      true,
      { fehler: "Kein Dateimanager." },
    ]);
    assert.equal(vorgegeben.status, 204);
    const vorher = (await pruefstand.aufrufe()).length; // the page's own start calls the shell too
    const ergebnisse = await seite.evaluate(async () => {
      const fang = (p) => p.catch((f) => `Fehler: ${f}`);
      return [
        await huelle.dialog.oeffnen({
          titel: "Videos auswählen",
          mehrere: true,
          filter: [{ name: "Videos", endungen: ["mp4", "mkv"] }],
        }),
        await huelle.dialog.oeffnen({ titel: "Wohin sollen die fertigen Videos?", ordner: true }),
        await huelle.dialog.frage("Trotzdem schließen?"),
        await fang(huelle.oeffner.imOrdnerZeigen("/v/fertig.mp4")),
        await huelle.dialog.frage("Noch einmal?"), // nothing queued: Cancel
        await huelle.dialog.oeffnen({}), // nothing queued: cancelled
        await huelle.dialog.mitteilung("Fertig.", { art: "info" }),
        await fang(huelle.oeffner.verweisOeffnen("ftp://example.org/")),
        await huelle.oeffner.verweisOeffnen("HTTPS://example.org/"),
        await fang(huelle.dialog.frage()),
        await huelle.fenster.vollbild(true),
      ];
    });
    assert.deepEqual(ergebnisse, [
      ["/v/a.mp4", "/v/B.MKV"],
      "/v/ordner",
      true,
      "Fehler: Kein Dateimanager.",
      false,
      null,
      null,
      "Fehler: Only mailto, tel, http and https links can be opened.", // the browser speaks English
      null,
      "Fehler: invalid args `text` for command `dialog.frage`: missing field `text`",
      null,
    ]);
    const aufrufe = (await pruefstand.aufrufe()).slice(vorher);
    assert.deepEqual(aufrufe.slice(0, 3), [
      {
        name: "dialog.oeffnen",
        args: {
          titel: "Videos auswählen",
          mehrere: true,
          filter: [{ name: "Videos", endungen: ["mp4", "mkv"] }],
        },
      },
      {
        name: "dialog.oeffnen",
        args: { titel: "Wohin sollen die fertigen Videos?", ordner: true },
      },
      { name: "dialog.frage", args: { text: "Trotzdem schließen?" } },
    ]);
    assert.deepEqual(
      aufrufe.map((a) => a.name),
      [
        "dialog.oeffnen",
        "dialog.oeffnen",
        "dialog.frage",
        "oeffner.imOrdnerZeigen",
        "dialog.frage",
        "dialog.oeffnen",
        "dialog.mitteilung",
        "oeffner.verweisOeffnen",
        "oeffner.verweisOeffnen",
        "dialog.frage",
        "fenster.vollbild",
      ],
    );
  }),
);

test("played drops reach the page's drop handler with their paths", frist, () =>
  mitSeite(async (pruefstand, seite) => {
    await seite.evaluate(() => {
      window.ablage = [];
      window.ende = huelle.fenster.beimAblegen((e) => window.ablage.push(e));
    });
    // The handler's stream is connected once a shell call has gone through.
    await seite.evaluate(() => huelle.fenster.vollbild(false));
    const r = await pruefstand.anfrage("POST", "/attrappe/ablage", {
      pfade: ["/v/a.mp4", "/v/b.txt"],
    });
    assert.equal(r.status, 204);
    await seite.waitForFunction(() => window.ablage.length === 3);
    assert.deepEqual(await seite.evaluate(() => window.ablage), [
      { art: "enter", pfade: [] },
      { art: "over", pfade: [] },
      { art: "drop", pfade: ["/v/a.mp4", "/v/b.txt"] },
    ]);
    // Ended, the handler hears nothing more.
    await seite.evaluate(() => window.ende());
    await pruefstand.anfrage("POST", "/attrappe/ablage", { pfade: ["/v/c.mp4"] });
    await seite.evaluate(() => huelle.invoke("vorgaben"));
    assert.equal(await seite.evaluate(() => window.ablage.length), 3);
  }),
);

test("the page's close handler holds the close while it asks, then lets it go", frist, () =>
  mitSeite(async (pruefstand, seite) => {
    await seite.evaluate(async () => {
      window.gefragt = 0;
      window.entschieden = 0;
      huelle.fenster.beimSchliessen(async (anfrage) => {
        window.gefragt++;
        if (!(await huelle.dialog.frage("Trotzdem schließen?"))) anfrage.abhalten();
        window.entschieden++;
      });
      await huelle.invoke("vorgaben");
    });
    await pruefstand.antwortenVorgeben([false, true]);
    await pruefstand.anfrage("POST", "/attrappe/schliessen");
    // A second request while the first is still being asked would be ignored.
    await seite.waitForFunction(() => window.entschieden === 1);
    assert.equal(await seite.evaluate(() => window.gefragt), 1);
    assert.equal((await pruefstand.anfrage("POST", "/rufe/vorgaben", {})).status, 200);
    await pruefstand.anfrage("POST", "/attrappe/schliessen");
    assert.equal(await pruefstand.ende, 0); // OK: the page destroyed the window
  }),
);

test("local files load only from below vorschau, with byte ranges", frist, () =>
  mitSeite(async (pruefstand, seite) => {
    const vorschau = join(pruefstand.arbeitsordner, "vorschau");
    mkdirSync(join(vorschau, "j1"), { recursive: true });
    mkdirSync(join(pruefstand.arbeitsordner, "proben"), { recursive: true });
    writeFileSync(join(vorschau, "j1", "neu-1.mp4"), "0123456789");
    writeFileSync(join(pruefstand.arbeitsordner, "proben", "probe-0.mkv"), "probe");
    writeFileSync(join(pruefstand.ordner, "geheim.txt"), "geheim");
    symlinkSync(join(pruefstand.ordner, "geheim.txt"), join(vorschau, "raus.mp4"));
    const faelle = [
      [join(vorschau, "j1", "neu-1.mp4"), 206, "2345"],
      [join(vorschau, "j1", "..", "..", "proben", "probe-0.mkv"), 404],
      [join(vorschau, "raus.mp4"), 404],
      [vorschau, 404],
      [join(pruefstand.ordner, "geheim.txt"), 404],
    ];
    const antworten = await seite.evaluate(async (liste) => {
      const aus = [];
      for (const [pfad] of liste) {
        const r = await fetch(huelle.dateiAdresse(pfad), { headers: { Range: "bytes=2-5" } });
        aus.push([r.status, r.status === 206 ? await r.text() : undefined]);
      }
      return aus;
    }, faelle);
    assert.deepEqual(
      antworten,
      faelle.map(([, status, inhalt]) => [status, inhalt]),
    );
  }),
);

// The page frame in Chromium against the test host and the real core: the language, the texts,
// the helpers, the storage, the handlers, the help bubble, the toast and the start.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { gestartet, ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;
let stand;

before(async () => {
  browser = await browserStarten();
  stand = await Pruefstand.starten();
});

after(async () => {
  await browser?.close();
  await stand?.beenden();
});

describe("language", () => {
  const faelle = [
    { sprache: "de-AT", argumente: [], erwartet: "de", hinzu: "Videos hinzufügen" },
    { sprache: "fr-FR", argumente: [], erwartet: "en", hinzu: "Add videos" },
    { sprache: "de-DE", argumente: ["--lang", "en"], erwartet: "en", hinzu: "Add videos" },
    { sprache: "en-US", argumente: ["--lang", "de"], erwartet: "de", hinzu: "Videos hinzufügen" },
  ];
  for (const fall of faelle) {
    test(`${fall.sprache} ${fall.argumente.join(" ")} gives ${fall.erwartet}`, async () => {
      const eigener = fall.argumente.length ? await Pruefstand.starten(fall.argumente) : stand;
      try {
        const seite = await seiteMitSprache(browser, eigener, { sprache: fall.sprache });
        const seitenStand = await seite.evaluate(() => ({
          lang: document.documentElement.lang,
          hinzu: document.getElementById("hinzu").textContent,
          aria: document.querySelector(".schlange").getAttribute("aria-label"),
          modus: document.querySelector(".modus").getAttribute("aria-label"),
        }));
        assert.equal(seitenStand.lang, fall.erwartet);
        assert.equal(seitenStand.hinzu, fall.hinzu);
        assert.equal(seitenStand.aria, fall.erwartet === "de" ? "Warteschlange" : "Queue");
        assert.equal(seitenStand.modus, fall.erwartet === "de" ? "Ansicht" : "View");
        // The page told the core its language: the core's errors come in it.
        const fehler = await seite.evaluate(() =>
          zarvik.rufe("abspielen", { pfad: "/etc/passwd", vlc: false }).catch((t) => t),
        );
        assert.equal(
          fehler,
          fall.erwartet === "de"
            ? "Abspielen geht nur mit Vorschaudateien aus dem Arbeitsordner."
            : "Only preview files from the work folder can be played.",
        );
        await ohneFehler(seite);
      } finally {
        if (eigener !== stand) await eigener.beenden();
      }
    });
  }

  test("the theme comes from the start option", async () => {
    for (const [theme, grund] of [
      ["dark", "rgb(13, 17, 24)"],
      ["light", "rgb(243, 237, 226)"],
    ]) {
      const eigener = await Pruefstand.starten(["--theme", theme]);
      try {
        const seite = await seiteMitSprache(browser, eigener);
        assert.deepEqual(
          await seite.evaluate(() => [
            document.documentElement.dataset.theme,
            getComputedStyle(document.body).backgroundColor,
          ]),
          [theme, grund],
        );
        await ohneFehler(seite);
      } finally {
        await eigener.beenden();
      }
    }
  });
});

describe("texts", () => {
  test("German and English have the same keys in the same order, and 26 help entries", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const { de, en, hilfeDe, hilfeEn } = await seite.evaluate(() => ({
      de: Object.keys(zarvik.TEXTE.de),
      en: Object.keys(zarvik.TEXTE.en),
      hilfeDe: Object.entries(zarvik.TEXTE.de.hilfe),
      hilfeEn: Object.entries(zarvik.TEXTE.en.hilfe),
    }));
    assert.deepEqual(en, de);
    assert.equal(de.filter((k) => k !== "hilfe").length, 364);
    const reihe = [
      "szenario",
      "stufe",
      "codec",
      "geraet",
      "ton",
      "mischen",
      "stimme",
      "vorschau",
      "fueralle",
      "kopieren",
      "intro",
      "qmodus",
      "vmaf",
      "qfest",
      "aufloesung",
      "fps",
      "zehnbit",
      "hdr",
      "zeilen",
      "gruendlich",
      "keyint",
      "lookahead",
      "aq",
      "schnitt",
      "behaelter",
      "ordner",
    ];
    for (const hilfe of [hilfeDe, hilfeEn]) {
      assert.deepEqual(
        hilfe.map(([k]) => k),
        reihe,
      );
      for (const [k, texte] of hilfe) {
        assert.equal(texte.length, 3, k);
        for (const t of texte) assert.ok(t.length > 0, k);
      }
    }
    await ohneFehler(seite);
  });

  test("tx falls back from English to German to the key; missing values give nothing", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-GB" });
    const r = await seite.evaluate(() => {
      delete zarvik.TEXTE.en["liste.titel"];
      return [
        zarvik.tx("liste.titel"),
        zarvik.tx("gibt.es.nicht"),
        zarvik.tx("video.n", { n: 3 }),
        zarvik.videos(1),
        zarvik.videos(3),
        zarvik.tx("dauer.min", {}),
        zarvik.tx("fa.uebertragen", { n: "<b>2</b>", aus: "" }),
        zarvik.tx("constructor"),
      ];
    });
    assert.deepEqual(r, [
      "Warteschlange",
      "gibt.es.nicht",
      "3 videos",
      "1 video",
      "3 videos",
      "about  min",
      "Applied to <b>2</b>. You can adjust individual ones afterwards.",
      "constructor",
    ]);
    await ohneFehler(seite);
  });

  test("every fixed text of the frame is set in both languages", async () => {
    for (const sprache of ["de-DE", "en-US"]) {
      const seite = await seiteMitSprache(browser, stand, { sprache });
      const leer = await seite.evaluate(() => {
        const fehlt = [];
        for (const el of document.querySelectorAll("[data-t], [data-t-html]"))
          if (!el.textContent.trim()) fehlt.push(el.outerHTML);
        for (const el of document.querySelectorAll("[data-t-title]"))
          if (!el.title) fehlt.push(el.id);
        return fehlt;
      });
      assert.deepEqual(leer, []);
      await ohneFehler(seite);
    }
  });
});

describe("helpers", () => {
  test("numbers, sizes and times in German and English", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const r = await seite.evaluate(() => {
      const beide = (f) => ["de", "en"].map((s) => (zarvik.spracheSetzen(s), f()));
      return {
        groesse: [
          0,
          null,
          undefined,
          "12",
          NaN,
          999999,
          1e6,
          1500000,
          1e9,
          1234567890,
          1e11,
          123456789012,
        ].map((b) => beide(() => zarvik.groesse(b))),
        zahl: [[1234.56], [1234.56, 2], [0.5, 0], [2], [-1.25, 1]].map((a) =>
          beide(() => zarvik.zahl(...a)),
        ),
        zeit: [59.6, 3725, -3, undefined, 0, 600].map(zarvik.zeit),
        dauer: [89, 90, 5399, 5400, 7200].map((s) => beide(() => zarvik.dauerText(s))),
        lesen: ["", "  ", "2,5", "1:30,5", "1:02:03", "a:10", "2:30", ":30", " 45 "].map(
          zarvik.zeitLesen,
        ),
        esc:
          zarvik.esc(`<a href="x">'&'</a>`) +
          "|" +
          zarvik.esc(null) +
          "|" +
          zarvik.esc(undefined) +
          "|" +
          zarvik.esc(0),
        fehler: [
          zarvik.fehlerText(new Error("kaputt")),
          zarvik.fehlerText("Text"),
          zarvik.fehlerText({ message: "m" }),
        ],
      };
    });
    assert.deepEqual(r.groesse, [
      ["0 KB", "0 KB"],
      ["–", "–"],
      ["–", "–"],
      ["–", "–"],
      ["–", "–"],
      ["1.000 KB", "1,000 KB"],
      ["1 MB", "1 MB"],
      ["2 MB", "2 MB"],
      ["1,0 GB", "1.0 GB"],
      ["1,2 GB", "1.2 GB"],
      ["100 GB", "100 GB"],
      ["123 GB", "123 GB"],
    ]);
    assert.deepEqual(r.zahl, [
      ["1.234,6", "1,234.6"],
      ["1.234,56", "1,234.56"],
      ["1", "1"],
      ["2", "2"],
      ["-1,3", "-1.3"],
    ]);
    assert.deepEqual(r.zeit, ["1:00", "1:02:05", "0:00", "0:00", "0:00", "10:00"]);
    assert.deepEqual(r.dauer, [
      ["89 s", "89 s"],
      ["ca. 2 Min", "about 2 min"],
      ["ca. 90 Min", "about 90 min"],
      ["ca. 1,5 Std", "about 1.5 h"],
      ["ca. 2,0 Std", "about 2.0 h"],
    ]);
    assert.deepEqual(r.lesen, [null, null, 2.5, 90.5, 3723, NaN, 150, 30, 45]);
    assert.equal(r.esc, "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;|||0");
    assert.deepEqual(r.fehler, ["kaputt", "Text", "m"]);
    await ohneFehler(seite);
  });
});

describe("storage", () => {
  // Writes the storage on the page's origin, then starts the page again on it.
  async function neuStarten(seite, eintraege) {
    await seite.evaluate((e) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(e)) localStorage.setItem(k, v);
    }, eintraege);
    await seite.reload();
    await gestartet(seite);
    return seite.evaluate(() => ({
      speicher: Object.fromEntries(
        Object.keys(localStorage)
          .sort()
          .map((k) => [k, localStorage.getItem(k)]),
      ),
      modus: zarvik.S.modus,
      markiert: document.querySelector('.modus [aria-checked="true"]').dataset.modus,
    }));
  }

  test("the former keys are taken over once, never over a newer value", async () => {
    const seite = await seiteMitSprache(browser, stand);
    assert.deepEqual(
      await neuStarten(seite, {
        "qvt-encoder-v1": '{"modus":"profi"}',
        "qvt-encoder-abspieler": '{"laut":0.3,"stumm":false}',
      }),
      {
        speicher: {
          "zarvik-abspieler": '{"laut":0.3,"stumm":false}',
          "zarvik-v1": '{"modus":"profi"}',
        },
        modus: "profi",
        markiert: "profi",
      },
    );
    assert.deepEqual(
      await neuStarten(seite, {
        "qvt-encoder-v1": '{"modus":"profi"}',
        "zarvik-v1": '{"modus":"einfach"}',
        "qvt-encoder-abspieler": "{}",
      }),
      {
        speicher: { "zarvik-abspieler": "{}", "zarvik-v1": '{"modus":"einfach"}' },
        modus: "einfach",
        markiert: "einfach",
      },
    );
    await ohneFehler(seite);
  });

  test("a stored value that is no object counts as nothing", async () => {
    const seite = await seiteMitSprache(browser, stand);
    for (const kaputt of ["[1,2]", "5", "null", '"profi"', "{nicht json", '{"modus":"PROFI"}']) {
      const r = await neuStarten(seite, { "zarvik-v1": kaputt });
      assert.equal(r.modus, "einfach", kaputt);
      assert.deepEqual(
        await seite.evaluate(() => zarvik.laden()),
        kaputt.startsWith('{"') ? { modus: "PROFI" } : {},
      );
    }
    // Writing keeps the other stored keys.
    await neuStarten(seite, { "zarvik-v1": '{"vorgaben":null,"clips":{"intro":null}}' });
    await seite.click('[data-modus="profi"]');
    assert.deepEqual(await seite.evaluate(() => JSON.parse(localStorage.getItem("zarvik-v1"))), {
      vorgaben: null,
      clips: { intro: null },
      modus: "profi",
    });
    await ohneFehler(seite);
  });

  test("a storage that throws leaves the page running with its defaults", async () => {
    const seite = await seiteMitSprache(browser, stand, {
      vorher: (s) =>
        s.addInitScript(() => {
          for (const name of ["getItem", "setItem", "removeItem"])
            Storage.prototype[name] = () => {
              throw new DOMException("voll", "QuotaExceededError");
            };
        }),
    });
    await seite.click('[data-modus="profi"]');
    assert.deepEqual(
      await seite.evaluate(() => [
        zarvik.S.modus,
        zarvik.laden(),
        zarvik.standard().stufe,
        !!zarvik.S.umg.werkzeug,
      ]),
      ["profi", {}, "ausgewogen", true],
    );
    await ohneFehler(seite);
  });
});

describe("handlers, bubble and toast", () => {
  // A job in the queue as the page makes it, without asking the core.
  async function mitJob(seite) {
    await seite.evaluate(() => {
      const job = zarvik.neuerAuftrag("/videos/a.mkv");
      job.status = "bereit";
      zarvik.S.jobs.push(job);
      zarvik.zeichneListe();
      return job.id;
    });
  }

  test("the nearest marked element acts, the help button before anything else", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await mitJob(seite);
    await seite.evaluate(() => {
      const eintrag = document.querySelector("#liste .job");
      eintrag.querySelector(".job-name").insertAdjacentHTML("beforeend", zarvik.info("szenario"));
      zarvik.TATEN.probeTun = { mitJob: true, tun: (job) => (window.getan = job.id) };
      document
        .getElementById("haupt")
        .insertAdjacentHTML(
          "beforeend",
          '<button id="t" data-tun="probeTun"><span id="innen">x</span></button>',
        );
    });
    // A help button inside a queue entry opens the bubble and does not select the job.
    await seite.click("#liste .info");
    assert.deepEqual(
      await seite.evaluate(() => [
        zarvik.S.aktiv,
        document.getElementById("blase").hidden,
        document.querySelector("#liste .info").getAttribute("aria-expanded"),
      ]),
      [null, false, "true"],
    );
    // An action that needs a job does nothing without one; the click closed the bubble first.
    await seite.click("#innen");
    assert.deepEqual(
      await seite.evaluate(() => [window.getan, document.getElementById("blase").hidden]),
      [undefined, true],
    );
    // The entry selects its job; then the same action runs for it.
    await seite.click("#liste .job-status");
    const id = await seite.evaluate(() => zarvik.S.aktiv);
    assert.match(id, /^j[0-9a-z]+0$/);
    await seite.evaluate(() =>
      document
        .getElementById("haupt")
        .insertAdjacentHTML("beforeend", '<button id="t2" data-tun="probeTun">x</button>'),
    );
    await seite.click("#t2");
    assert.equal(await seite.evaluate(() => window.getan), id);
    // The remove button inside the entry removes instead of selecting.
    await seite.click("#liste .weg");
    assert.deepEqual(await seite.evaluate(() => [zarvik.S.jobs.length, zarvik.S.aktiv]), [0, null]);
    await ohneFehler(seite);
  });

  test("the view switch is stored and marked; Enter on a queue entry selects it", async () => {
    const seite = await seiteMitSprache(browser, stand);
    await seite.click('[data-modus="profi"]');
    assert.deepEqual(
      await seite.evaluate(() => [
        zarvik.S.modus,
        zarvik.laden().modus,
        document.querySelector('[data-modus="einfach"]').getAttribute("aria-checked"),
      ]),
      ["profi", "profi", "false"],
    );
    await mitJob(seite);
    await seite.focus("#liste .job");
    await seite.keyboard.press("Enter");
    assert.equal(await seite.evaluate(() => zarvik.S.aktiv === zarvik.S.jobs[0].id), true);
    await ohneFehler(seite);
  });

  test("the bubble stays inside the window and opens above a button near the bottom", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    const lage = async (links, oben) => {
      await seite.evaluate(
        ([l, o]) => {
          document.getElementById("k")?.remove();
          document.body.insertAdjacentHTML(
            "beforeend",
            `<span id="k" style="position:fixed;left:${l}px;top:${o}px">${zarvik.info("stufe")}</span>`,
          );
        },
        [links, oben],
      );
      await seite.click("#k .info");
      return seite.evaluate(() => {
        const b = document.getElementById("blase").getBoundingClientRect();
        const k = document.querySelector("#k .info").getBoundingClientRect();
        return {
          links: b.left,
          rechts: b.right,
          oben: b.top,
          unten: b.bottom,
          kLinks: k.left,
          kOben: k.top,
          kUnten: k.bottom,
          breite: innerWidth,
          hoehe: innerHeight,
          wann: getComputedStyle(document.querySelector("#blase .wann"), "::before").content,
        };
      });
    };
    const mitte = await lage(400, 200);
    assert.equal(mitte.links, mitte.kLinks - 20);
    assert.equal(mitte.oben, mitte.kUnten + 8);
    assert.equal(mitte.wann, '"When? "');
    const links = await lage(5, 200);
    assert.equal(links.links, 12);
    const rechts = await lage(1300, 200);
    assert.equal(rechts.rechts, rechts.breite - 12);
    const unten = await lage(400, 850);
    assert.equal(unten.unten, unten.kOben - 8);
    // The same button again, Escape and a click elsewhere close it.
    await seite.click("#k .info");
    assert.equal(await seite.evaluate(() => document.getElementById("blase").hidden), true);
    await seite.click("#k .info");
    await seite.keyboard.press("Escape");
    assert.deepEqual(
      await seite.evaluate(() => [
        document.getElementById("blase").hidden,
        document.querySelector("#k .info").getAttribute("aria-expanded"),
      ]),
      [true, "false"],
    );
    await seite.click("#k .info");
    await seite.mouse.click(700, 500);
    assert.equal(await seite.evaluate(() => document.getElementById("blase").hidden), true);
    await ohneFehler(seite);
  });

  test("a new toast replaces the old one and gets its own full time", async () => {
    const seite = await seiteMitSprache(browser, stand, { vorher: (s) => s.clock.install() });
    const zu = () =>
      seite.evaluate(() => {
        const m = document.getElementById("meldung");
        return [m.textContent, m.classList.contains("da"), m.classList.contains("rot")];
      });
    await seite.evaluate(() => zarvik.meldung("erste"));
    await seite.clock.runFor(3000);
    await seite.evaluate(() => zarvik.meldung("zweite", true));
    assert.deepEqual(await zu(), ["zweite", true, true]);
    await seite.clock.runFor(1000); // the first one's time is over
    assert.deepEqual(await zu(), ["zweite", true, true]);
    await seite.clock.runFor(5900); // a red one stays 7 seconds
    assert.deepEqual(await zu(), ["zweite", true, true]);
    await seite.clock.runFor(200);
    assert.deepEqual(await zu(), ["zweite", false, true]);
    await seite.evaluate(() => zarvik.meldung("dritte"));
    await seite.clock.runFor(3400);
    assert.deepEqual(await zu(), ["dritte", true, false]);
    await seite.clock.runFor(200);
    assert.deepEqual(await zu(), ["dritte", false, false]);
    await ohneFehler(seite);
  });
});

describe("start", () => {
  // These two cases need the commands to fail, which the real core does not do: their calls are
  // answered with an error here.
  test("a failing vorgaben leaves the web view's language", async () => {
    const seite = await seiteMitSprache(browser, stand, {
      sprache: "en-US",
      vorher: (s) => s.route("**/rufe/vorgaben", (r) => r.fulfill({ status: 404, body: "" })),
    });
    assert.deepEqual(
      await seite.evaluate(() => [
        zarvik.SPRACHE,
        document.documentElement.lang,
        document.documentElement.dataset.theme,
        !!zarvik.S.umg.werkzeug,
      ]),
      ["en", "en", undefined, true],
    );
    await ohneFehler(seite);
  });

  test("a failing umgebung shows the setup with its error and a missing ffmpeg", async () => {
    const seite = await seiteMitSprache(browser, stand, {
      vorher: (s) =>
        s.route("**/rufe/umgebung", (r) =>
          r.fulfill({
            status: 422,
            contentType: "text/plain; charset=utf-8",
            body: "<i>kaputt</i>",
          }),
        ),
    });
    assert.deepEqual(
      await seite.evaluate(() => ({
        umg: zarvik.S.umg,
        status: document.getElementById("status").textContent,
        fehlt: document.getElementById("status").classList.contains("ist-fehlt"),
        titel: document.querySelector("#haupt h1").textContent,
        fehler: document.querySelector("#haupt .fehlertext").textContent,
        kursiv: document.querySelectorAll("#haupt i").length,
      })),
      {
        umg: { werkzeug: null, fehler: "<i>kaputt</i>", ordner: "" },
        status: "ffmpeg fehlt",
        fehlt: true,
        titel: "Einmal einrichten",
        fehler: "<i>kaputt</i>",
        kursiv: 0,
      },
    );
    // Adding videos without tools is refused.
    await seite.evaluate(() => zarvik.hinzufuegen(["/videos/a.mkv"]));
    assert.deepEqual(
      await seite.evaluate(() => [
        zarvik.S.jobs.length,
        document.getElementById("meldung").textContent,
      ]),
      [0, "Erst ffmpeg einrichten, dann Videos hinzufügen."],
    );
    await ohneFehler(seite);
  });

  test("until umgebung answers the page says it checks", async () => {
    let freigeben;
    const gehalten = new Promise((f) => (freigeben = f));
    const kontext = await browser.newContext({ locale: "de-DE" });
    const seite = await kontext.newPage();
    await seite.route("**/rufe/umgebung", async (r) => {
      await gehalten;
      await r.continue();
    });
    await seite.goto(stand.adresse.href);
    await seite.waitForFunction(
      () => document.documentElement.lang === "de" && document.querySelector("#haupt p"),
    );
    assert.deepEqual(
      await seite.evaluate(() => [
        document.querySelector("#haupt p").textContent,
        document.getElementById("status").textContent,
      ]),
      ["Prüfe, was dein Rechner kann …", "prüfe ffmpeg …"],
    );
    freigeben();
    await gestartet(seite);
    assert.equal(
      await seite.evaluate(() => document.querySelector("#haupt h1").textContent),
      "Videos kleiner machen, ohne dass man es sieht.",
    );
    await kontext.close();
  });
});

describe("markup from outside", () => {
  test("a file named like markup shows as text wherever it appears", async () => {
    const name = "<img src=x onerror=alert(1)>.mkv";
    const pfad = videoMachen(stand.ordner, name);
    const seite = await seiteMitSprache(browser, stand);
    await seite.evaluate(() => (window.alert = (x) => (window.alarm = x)));
    // While it is read.
    await seite.evaluate((p) => {
      zarvik.S.jobs.push(Object.assign(zarvik.neuerAuftrag(p), { status: "analyse" }));
      zarvik.S.aktiv = zarvik.S.jobs[0].id;
      zarvik.zeichne();
    }, pfad);
    assert.equal(
      await seite.evaluate(() => document.querySelector("#haupt p").textContent),
      `Lese „${name}“ …`,
    );
    // Read and planned by the core.
    await seite.evaluate(() => ((zarvik.S.jobs = []), (zarvik.S.aktiv = null)));
    await seite.evaluate((p) => zarvik.hinzufuegen([p]), pfad);
    await seite.waitForFunction(() => zarvik.S.jobs[0]?.plan);
    const r = await seite.evaluate(() => ({
      liste: document.querySelector("#liste .job-name").textContent,
      titel: document.querySelector("#liste .job-name").title,
      kopf: document.querySelector("#haupt h1").textContent,
      ziel: document.querySelector("#haupt .ziel").textContent,
      bilder: document.querySelectorAll("img").length,
      alarm: window.alarm,
    }));
    assert.equal(r.liste, name);
    assert.equal(r.titel, pfad);
    assert.equal(r.kopf, name);
    assert.ok(r.ziel.includes("<img src=x onerror=alert(1)> (Zarvik AV1).mp4"), r.ziel);
    assert.equal(r.bilder, 0);
    assert.equal(r.alarm, undefined);
    // The error of a file that cannot be read.
    await seite.evaluate((p) => {
      const job = zarvik.S.jobs[0];
      job.info = null;
      job.status = "fehler";
      job.fehler = "<img src=y onerror=alert(2)> " + p;
      zarvik.zeichne();
    }, pfad);
    assert.ok(
      (await seite.evaluate(() => document.querySelector("#haupt p").textContent)).endsWith(
        `<img src=y onerror=alert(2)> ${pfad}`,
      ),
    );
    assert.equal(await seite.evaluate(() => document.querySelectorAll("img").length), 0);
    await ohneFehler(seite);
  });
});

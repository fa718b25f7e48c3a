// The status button and the setup panel in Chromium against the test host: the status text as a
// table, the panel of a host without ffmpeg on its PATH in both languages, and the one-click
// download from a local HTTPS server with its progress, after which the tools are found and the
// queue takes videos.

import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { Ladeserver } from "./ladeserver.mjs";
import { browserStarten, Pruefstand } from "./pruefstand.mjs";
import { ohneFehler, seiteMitSprache, videoMachen } from "./seite.mjs";

let browser;

before(async () => {
  browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

// A download server in a folder of its own, and the end of both.
async function ladeserver(optionen) {
  const ordner = mkdtempSync(join(tmpdir(), "zarvik-lade-"));
  const server = await Ladeserver.starten(ordner, optionen);
  server.aufraeumen = async () => {
    await server.beenden();
    rmSync(ordner, { recursive: true, force: true });
  };
  return server;
}

// A host that finds no ffmpeg: nothing on its PATH, nothing in its work folder. `server` is the
// download source it uses.
function ohneFfmpeg(server) {
  const argumente = server ? ["--ffmpeg-adresse", server.adresse, "--ffmpeg-ca", server.ca] : [];
  return Pruefstand.starten(argumente, (ordner) => ({ PATH: join(ordner, "leer") }));
}

// Every command called from now on, the toasts, and the progress line after each "laden" event.
function mitschreiben(seite) {
  return seite.evaluate(() => {
    window.gerufen = [];
    const echt = zarvik.kernruf.rufe;
    zarvik.kernruf.rufe = (name, args) => (window.gerufen.push(name), echt(name, args));
    window.toasts = [];
    new MutationObserver(() => {
      const el = document.getElementById("meldung");
      window.toasts.push([el.textContent, el.classList.contains("rot")]);
    }).observe(document.getElementById("meldung"), {
      childList: true,
      characterData: true,
      subtree: true,
    });
    window.stände = [];
    huelle.listen("laden", (p) => {
      const balken = document.querySelector(".ladebalken");
      window.stände.push({
        ...p,
        zeile: document.querySelector(".ladezeile")?.textContent,
        breite: balken?.firstElementChild.style.width,
        sichtbar: balken ? !balken.hidden : null,
      });
    });
  });
}

describe("status button", () => {
  let stand;
  before(async () => (stand = await Pruefstand.starten()));
  after(() => stand?.beenden());

  test("its text and colour from what the tools can do", async () => {
    const seite = await seiteMitSprache(browser, stand);
    const alle = { av1Nvenc: true, hevcNvenc: true, h264Nvenc: true };
    const faelle = [
      [
        { grafikkarte: "NVIDIA GeForce RTX 4070", ...alle },
        "RTX 4070 · AV1 · HEVC · H.264",
        "ist-ok",
      ],
      [
        { grafikkarte: "NVIDIA RTX A4000", av1Nvenc: true, h264Nvenc: true },
        "RTX A4000 · AV1 · H.264",
        "ist-ok",
      ],
      [{ grafikkarte: "Quadro P2000", hevcNvenc: true }, "Quadro P2000 · HEVC", "ist-ok"],
      [{ grafikkarte: "", ...alle }, "NVIDIA · AV1 · HEVC · H.264", "ist-ok"],
      [
        { grafikkarte: "NVIDIA GeForce GTX 1050", svtav1: true },
        "Nur Prozessor (keine NVENC-Karte)",
        "ist-cpu",
      ],
      [null, "ffmpeg fehlt", "ist-fehlt"],
    ];
    const r = await seite.evaluate((f) => {
      const echt = zarvik.S.umg;
      const knopf = document.getElementById("status");
      const zeilen = f.map(([k]) => {
        zarvik.S.umg = { ...echt, werkzeug: k ? { ...echt.werkzeug, kann: k } : null };
        zarvik.statusZeigen();
        return [knopf.textContent, knopf.className.replace("geraet-status ", "")];
      });
      zarvik.S.umg = echt;
      zarvik.statusZeigen();
      return zeilen;
    }, faelle);
    assert.deepEqual(
      r,
      faelle.map(([, text, klasse]) => [text, klasse]),
    );
    await ohneFehler(seite);
  });

  test("a click shows the tools' version and abilities, and nothing without tools", async () => {
    const seite = await seiteMitSprache(browser, stand, { sprache: "en-US" });
    await seite.evaluate(() => {
      zarvik.S.umg.werkzeug.version = "5.1.6-0+deb12u1";
      Object.assign(zarvik.S.umg.werkzeug.kann, {
        av1Nvenc: false,
        hevcNvenc: true,
        h264Nvenc: true,
        nvenc10bit: false,
        vmaf: false,
        svtav1: true,
      });
    });
    await seite.click("#status");
    assert.equal(
      await seite.locator("#meldung").textContent(),
      "ffmpeg 5.1.6 · NVENC AV1 no, HEVC yes, H.264 yes · 10-bit no · VMAF no · SVT-AV1 yes",
    );
    assert.equal(await seite.locator("#status").getAttribute("title"), "What your computer can do");
    await seite.evaluate(() => {
      document.getElementById("meldung").textContent = "";
      zarvik.S.umg = { werkzeug: null, fehler: "", ordner: "" };
    });
    await seite.click("#status");
    assert.equal(await seite.locator("#meldung").textContent(), "");
    await ohneFehler(seite);
  });
});

describe("setup panel", () => {
  test("without ffmpeg in both languages; only a reason other than not found shows in red", async () => {
    const stand = await ohneFfmpeg();
    try {
      for (const [sprache, erwartet] of [
        [
          "de-DE",
          {
            titel: "Einmal einrichten",
            knoepfe: ["ffmpeg herunterladen", "Nochmal suchen"],
            fehler: "ffmpeg nicht gefunden",
            selbst: `Wer ffmpeg schon hat: ffmpeg und ffprobe nach ${stand.arbeitsordner}/ffmpeg/bin legen und „Nochmal suchen“.`,
          },
        ],
        [
          "en-US",
          {
            titel: "One-time setup",
            knoepfe: ["Download ffmpeg", "Search again"],
            fehler: "ffmpeg not found",
            selbst: `Already have ffmpeg? Put ffmpeg and ffprobe into ${stand.arbeitsordner}/ffmpeg/bin and click “Search again”.`,
          },
        ],
      ]) {
        const seite = await seiteMitSprache(browser, stand, { sprache });
        const r = await seite.evaluate(() => ({
          titel: document.querySelector(".einrichten h1").textContent,
          knoepfe: [...document.querySelectorAll(".einrichten .knoepfe button")].map(
            (b) => b.textContent,
          ),
          fehler: zarvik.S.umg.fehler,
          rot: document.querySelectorAll(".einrichten .fehlertext").length,
          selbst: document.querySelector(".einrichten .klein").textContent,
          code: document.querySelector(".einrichten .klein code").textContent,
          linux: document.querySelectorAll(".einrichten p")[1].textContent.includes("Linux"),
          versteckt: [
            document.querySelector(".ladebalken").hidden,
            document.querySelector(".ladezeile").hidden,
          ],
          status: document.getElementById("status").className,
        }));
        assert.deepEqual(r, {
          ...erwartet,
          rot: 0,
          code: `${stand.arbeitsordner}/ffmpeg/bin`,
          linux: true,
          versteckt: [true, true],
          status: "geraet-status ist-fehlt",
        });
        // A found ffmpeg that cannot start gives its reason, which shows, escaped.
        const grund = await seite.evaluate(() => {
          zarvik.S.umg = { ...zarvik.S.umg, fehler: "ffmpeg -version: <b>Exec format error</b>" };
          zarvik.zeichne();
          return [...document.querySelectorAll(".einrichten .fehlertext")].map((p) => p.innerHTML);
        });
        assert.deepEqual(grund, ["ffmpeg -version: &lt;b&gt;Exec format error&lt;/b&gt;"]);
        await ohneFehler(seite);
      }
    } finally {
      await stand.beenden();
    }
  });

  const faelle = [
    {
      art: "mit_laenge",
      zeile: (p) =>
        zarvik.tx("ab.ladeVon", { g: zarvik.groesse(p.bytes), t: zarvik.groesse(p.gesamt) }),
      breite: (p) => (p.bytes / p.gesamt) * 100,
    },
    {
      art: "ohne_laenge",
      zeile: (p) => zarvik.tx("ab.lade", { g: zarvik.groesse(p.bytes) }),
      breite: () => 50,
    },
  ];
  for (const fall of faelle) {
    test(`the download ${fall.art === "mit_laenge" ? "with" : "without"} a length, then the tools are found and the queue is usable`, async () => {
      const server = await ladeserver();
      const stand = await ohneFfmpeg(server);
      try {
        server.art = fall.art;
        server.anhalten(3 << 20);
        const seite = await seiteMitSprache(browser, stand);
        await mitschreiben(seite);
        await seite.click('[data-tun="ffmpeg"]');
        assert.equal(await seite.locator('[data-tun="ffmpeg"]').isDisabled(), true);
        await seite.waitForFunction(() => window.stände.length > 0, null, { timeout: 60000 });
        const halb = await seite.evaluate(() => window.stände.at(-1));
        assert.equal(halb.schritt, "lädt");
        assert.equal(halb.gesamt === 0, fall.art === "ohne_laenge");
        assert.equal(halb.sichtbar, true);
        assert.equal(halb.zeile, await seite.evaluate(`(${fall.zeile})(${JSON.stringify(halb)})`));
        assert.ok(halb.breite.endsWith("%"), halb.breite);
        assert.ok(Math.abs(parseFloat(halb.breite) - fall.breite(halb)) < 0.01, halb.breite);

        // A switch of the view draws the panel anew: the button stays disabled, the bar hidden
        // until the next report, and a second download does not start.
        await seite.click('[data-modus="profi"]');
        const umgeschaltet = await seite.evaluate(async () => {
          await zarvik.ffmpegLaden();
          return {
            aus: document.querySelector('[data-tun="ffmpeg"]').disabled,
            balken: document.querySelector(".ladebalken").hidden,
            laden: window.gerufen.filter((n) => n === "ffmpeg_laden").length,
          };
        });
        assert.deepEqual(umgeschaltet, { aus: true, balken: true, laden: 1 });

        server.weiter();
        await seite.waitForFunction(() => zarvik.S.umg.werkzeug, null, { timeout: 120000 });
        const r = await seite.evaluate(() => ({
          letzte: window.stände.at(-1),
          ffmpeg: zarvik.S.umg.werkzeug.ffmpeg,
          toasts: window.toasts,
          gerufen: window.gerufen.filter((n) => n === "ffmpeg_laden" || n === "umgebung"),
          titel: document.querySelector("#haupt h1").textContent,
          status: document.getElementById("status").className,
        }));
        assert.deepEqual([r.letzte.schritt, r.letzte.zeile], ["packt aus", "Packe aus …"]);
        assert.equal(r.ffmpeg, `${stand.arbeitsordner}/ffmpeg/bin/ffmpeg`);
        assert.deepEqual(r.toasts, [["ffmpeg ist eingerichtet.", false]]);
        assert.deepEqual(r.gerufen, ["ffmpeg_laden", "umgebung"]);
        assert.equal(r.titel, "Videos kleiner machen, ohne dass man es sieht.");
        assert.equal(r.status, "geraet-status ist-cpu");

        // The queue takes a video, and the downloaded tools read and plan it.
        const video = videoMachen(stand.ordner, "clip.mp4");
        await seite.evaluate((p) => zarvik.hinzufuegen([p]), video);
        await seite.waitForFunction(() => zarvik.S.jobs[0]?.plan, null, { timeout: 60000 });
        assert.equal(await seite.evaluate(() => zarvik.S.jobs[0].status), "bereit");
        await ohneFehler(seite);
      } finally {
        await stand.beenden();
        await server.aufraeumen();
      }
    });
  }

  test("a failed download says why in red and can be tried again", async () => {
    const server = await ladeserver({ fuellung: 1000 });
    const stand = await ohneFfmpeg(server);
    try {
      server.art = "fehlt";
      const seite = await seiteMitSprache(browser, stand);
      await mitschreiben(seite);
      await seite.click('[data-tun="ffmpeg"]');
      await seite.waitForFunction(() => window.toasts.length > 0, null, { timeout: 60000 });
      const r = await seite.evaluate(() => ({
        toast: window.toasts.at(-1),
        aus: document.querySelector('[data-tun="ffmpeg"]').disabled,
        titel: document.querySelector("#haupt h1").textContent,
        laedt: zarvik.S.laedt,
      }));
      assert.match(r.toast[0], /^Download fehlgeschlagen/);
      assert.deepEqual(
        [r.toast[1], r.aus, r.titel, r.laedt],
        [true, false, "Einmal einrichten", false],
      );
      await ohneFehler(seite);
    } finally {
      await stand.beenden();
      await server.aufraeumen();
    }
  });
});

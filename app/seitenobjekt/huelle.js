// The page's one door to the native core and to the shell around it: the global object `huelle`,
// in place before the page's own scripts run. This is its contract, and its one implementation
// above the transport.
//
// A transport script comes first, in the same function scope, and defines `weg`:
//   weg.senden(name, argumenteJson) → Promise of the command's JSON reply; rejects with the error
//   weg.dienst(name, argumenteJson) → Promise of the shell operation's JSON reply; rejects likewise
//   weg.empfangen(verteilen)        → from then on calls verteilen(event, payload) for each event
//   weg.beobachten(event)           → the page listens to `event` from now on
//   weg.dateiAdresse(pfad)          → the address under which the shell serves a local file
// The window's transport is weg_webkit.js (WebKit's script message handlers), the test host's is
// weg_http.js (fetch and EventSource against the test host). The shell operations go by the names
// in quotes below; the test host records them under these names with their JSON arguments.
//
// huelle.invoke(name, args) → Promise
//   Runs the native command `name` with the JSON object `args` ({} when left out). Resolves with
//   the reply, parsed from its JSON; rejects with the error text, always a string. An unknown
//   name rejects with "unknown command `name`"; malformed arguments reject with the argument
//   error, which names the argument and the command.
//   huelle.invoke("vorgaben").then(({theme, lang}) => …)             // {theme: null, lang: "en"}
//   huelle.invoke("sprache", {englisch: "ja"}).catch((text) => …)
//     // "invalid args `englisch` for command `sprache`: invalid type: string \"ja\", expected a boolean"
//
// huelle.listen(event, handler) → function that ends this subscription
//   Calls handler(payload) for every event of that name, in the order the core emitted them; the
//   payload is the parsed JSON. Events: "fortschritt", "vorschau" and "tonmessung" with {id, f},
//   "suche" with {id, stand}, "laden" with the download state itself.
//   const aus = huelle.listen("fortschritt", ({id, f}) => zeigen(id, f.anteil));
//
// huelle.unlisten(event, handler)
//   Ends the subscription of that handler to that event; an unknown pair is ignored.
//   huelle.unlisten("fortschritt", zeigen);
//
// huelle.dateiAdresse(pfad) → text
//   The address under which a <video> (or an <img>) loads the local file `pfad`. Only files at any
//   depth below the work folder's "vorschau" load (symlinks resolved); any other path gives an
//   address that answers 404. The address serves byte ranges, so the player can seek and loop.
//   video.src = huelle.dateiAdresse("/home/ich/.local/share/de.talvorinsketmarude.zarvik/vorschau/neu-1.mp4");
//
// The rejections of every operation below are texts, as with invoke; arguments of the wrong kind
// are refused as a command's are.
//
// huelle.dialog.oeffnen({titel, mehrere, ordner, filter}) → Promise   "dialog.oeffnen"
//   The native open dialog. `filter`: [{name, endungen: ["mp4", …]}], the endings matched
//   without regard to case, "*" for every file; the first filter is chosen at first. With
//   `mehrere` it resolves with a list of the chosen paths, else with one path; with `ordner`
//   it chooses a folder. A cancelled dialog resolves with null.
//   huelle.dialog.oeffnen({titel: "Videos auswählen", mehrere: true,
//                          filter: [{name: "Videos", endungen: ["mp4", "mkv"]},
//                                   {name: "Alle Dateien", endungen: ["*"]}]})
//     // ["/videos/a.mp4", "/videos/B.MKV"] or null
//
// huelle.dialog.mitteilung(text, {titel, art}) → Promise of null   "dialog.mitteilung"
//   A native message box with one OK button, not blocking the page; resolves once it is closed.
//   art: "info" (when left out), "warnung" or "fehler".
//
// huelle.dialog.frage(text, {titel, art}) → Promise of a boolean       "dialog.frage"
//   The native OK/Cancel question, not blocking the page: true only when OK was chosen; closing
//   the box counts as Cancel. The buttons follow the core's language.
//   if (await huelle.dialog.frage("Trotzdem schließen?")) …
//
// huelle.oeffner.verweisOeffnen(adresse) → Promise of null             "oeffner.verweisOeffnen"
//   Opens a link with the desktop's default program: mailto, tel, http and https only (the
//   scheme in any case); any other link is refused.
//
// huelle.oeffner.imOrdnerZeigen(pfad) → Promise of null                "oeffner.imOrdnerZeigen"
//   Shows the file (an absolute path) selected in its folder in the file manager, or opens the
//   folder where no file manager can select it.
//
// huelle.fenster.zerstoeren() → Promise of null                        "fenster.zerstoeren"
//   Closes the window for good, without asking the close handlers; the program then ends once
//   its running jobs are cancelled and answered.
// huelle.fenster.vollbild(an) → Promise of null                        "fenster.vollbild"
//   Sets the window to full screen (true) or back (false).
// huelle.fenster.maximierenUmschalten() → Promise of null              "fenster.maximierenUmschalten"
//
// huelle.fenster.beimSchliessen(handler) → function that ends this subscription
//   When the user asks to close the window, calls every such handler with one request object and
//   awaits each (a handler may be async, to ask first). A handler that calls
//   anfrage.abhalten() keeps the window open; otherwise the window is destroyed after the last
//   handler. Without any handler the window simply closes. A second request while the handlers
//   still run is ignored. (The shell is told by "fenster.schliessenAbfangen" {an}.)
//   huelle.fenster.beimSchliessen(async (anfrage) => {
//     if (laeuft && !(await huelle.dialog.frage(text))) anfrage.abhalten();
//   });
//
// huelle.fenster.beimAblegen(handler) → function that ends this subscription
//   Calls handler({art, pfade}) while files are dragged over the window and dropped: art
//   "enter", "over" and "leave" with no paths, "drop" with the absolute paths of the dropped
//   files (other dropped things are left out). The web view itself never opens a dropped file.
//   huelle.fenster.beimAblegen(({art, pfade}) => { if (art === "drop") hinzufuegen(pfade); });

const hoerer = new Map();

weg.empfangen((event, nutzlast) => {
  for (const handler of [...(hoerer.get(event) ?? [])]) {
    try {
      handler(nutzlast);
    } catch (fehler) {
      console.error(fehler);
    }
  }
});

async function dienst(name, args) {
  const text = await weg.dienst(name, JSON.stringify(args ?? {}));
  return JSON.parse(text);
}

// The shell's own events, under names no command event has.
const schliessenEreignis = "huelle:schliessen";
const ablageEreignis = "huelle:ablage";

const schliessHandler = new Set();
let schliesstGerade = false;

async function schliessenAngefragt() {
  if (schliesstGerade) return;
  schliesstGerade = true;
  try {
    let gehalten = false;
    const anfrage = Object.freeze({
      abhalten() {
        gehalten = true;
      },
    });
    for (const handler of [...schliessHandler]) {
      try {
        await handler(anfrage);
      } catch (fehler) {
        console.error(fehler);
      }
    }
    if (!gehalten) await dienst("fenster.zerstoeren");
  } finally {
    schliesstGerade = false;
  }
}

const huelle = Object.freeze({
  async invoke(name, args) {
    const text = await weg.senden(String(name), JSON.stringify(args ?? {}));
    return JSON.parse(text);
  },
  listen(event, handler) {
    if (!hoerer.has(event)) {
      hoerer.set(event, new Set());
      weg.beobachten(event);
    }
    hoerer.get(event).add(handler);
    return () => huelle.unlisten(event, handler);
  },
  unlisten(event, handler) {
    hoerer.get(event)?.delete(handler);
  },
  dateiAdresse(pfad) {
    return weg.dateiAdresse(String(pfad));
  },
  dialog: Object.freeze({
    oeffnen(optionen) {
      return dienst("dialog.oeffnen", optionen);
    },
    mitteilung(text, optionen) {
      return dienst("dialog.mitteilung", { ...optionen, text });
    },
    frage(text, optionen) {
      return dienst("dialog.frage", { ...optionen, text });
    },
  }),
  oeffner: Object.freeze({
    verweisOeffnen(adresse) {
      return dienst("oeffner.verweisOeffnen", { adresse });
    },
    imOrdnerZeigen(pfad) {
      return dienst("oeffner.imOrdnerZeigen", { pfad });
    },
  }),
  fenster: Object.freeze({
    zerstoeren() {
      return dienst("fenster.zerstoeren");
    },
    vollbild(an) {
      return dienst("fenster.vollbild", { an });
    },
    maximierenUmschalten() {
      return dienst("fenster.maximierenUmschalten");
    },
    beimSchliessen(handler) {
      if (schliessHandler.size === 0) {
        huelle.listen(schliessenEreignis, schliessenAngefragt);
        dienst("fenster.schliessenAbfangen", { an: true }).catch(console.error);
      }
      schliessHandler.add(handler);
      return () => {
        if (!schliessHandler.delete(handler) || schliessHandler.size > 0) return;
        huelle.unlisten(schliessenEreignis, schliessenAngefragt);
        dienst("fenster.schliessenAbfangen", { an: false }).catch(console.error);
      };
    },
    beimAblegen(handler) {
      const weiter = (ereignis) => handler(ereignis);
      return huelle.listen(ablageEreignis, weiter);
    },
  }),
});

Object.defineProperty(window, "huelle", { value: huelle, enumerable: true });

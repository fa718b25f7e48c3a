// The page's one door to the native core: the global object `huelle`, in place before the page's
// own scripts run. This is its contract, and its one implementation above the transport.
//
// A transport script comes first, in the same function scope, and defines `weg`:
//   weg.senden(name, argumenteJson) → Promise of the reply's JSON text; rejects with the error text
//   weg.empfangen(verteilen)        → from then on calls verteilen(event, payload) for each event
//   weg.beobachten(event)           → the page listens to `event` from now on
// The window's transport is weg_webkit.js (WebKit's script message handler), the test host's is
// weg_http.js (fetch and EventSource against the test host).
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
// The dialogs, opening links, revealing files, the window actions, the close request, drops and
// the addresses of local files join this object in their own entries.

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
});

Object.defineProperty(window, "huelle", { value: huelle, enumerable: true });

// The test host's transport for huelle.js: commands as POST /rufe/NAME, shell operations as
// POST /dienst/NAME, events as Server-Sent Events from /ereignisse, local files from /datei. The
// key comes from the page's own address (?schluessel=…).
const schluessel = new URLSearchParams(location.search).get("schluessel") ?? "";
let quelle = null;
let offen = Promise.resolve();
let verteiler = () => {};

// Events and answers come on two connections. The stream begins with every name's count of events
// so far and each event carries its name's count; an answer names the counts when it was given.
// An answer is handed on only once the events sent before it have come, so the page sees them in
// the order the core sent them, as in the window.
const beobachtet = new Set();
let erhalten = null; // name → count received, from the stream's first message on
let wartende = [];

// Without a connected stream there is nothing to wait for.
function eingeholt(stand) {
  if (quelle === null || quelle.readyState !== EventSource.OPEN) return true;
  if (erhalten === null) return false;
  return [...beobachtet].every((name) => (erhalten[name] ?? 0) >= (stand[name] ?? 0));
}

function wartendePruefen() {
  const noch = [];
  for (const w of wartende) {
    if (eingeholt(w.stand)) w.weiter();
    else noch.push(w);
  }
  wartende = noch;
}

function ereignisseAbwarten(kopfzeile) {
  const stand = kopfzeile ? JSON.parse(kopfzeile) : {};
  if (eingeholt(stand)) return Promise.resolve();
  return new Promise((weiter) => wartende.push({ stand, weiter }));
}

async function schicken(pfad, argumente) {
  await offen; // events of this call must find the stream connected
  const antwort = await fetch(pfad, {
    method: "POST",
    headers: { Authorization: "Bearer " + schluessel, "Content-Type": "application/json" },
    body: argumente,
  });
  return { antwort, text: await antwort.text() };
}

const weg = {
  async senden(name, argumente) {
    const { antwort, text } = await schicken("/rufe/" + encodeURIComponent(name), argumente);
    await ereignisseAbwarten(antwort.headers.get("X-Ereignisse"));
    if (antwort.ok) return text;
    throw antwort.status === 404 ? "unknown command `" + name + "`" : text;
  },
  async dienst(name, argumente) {
    const { antwort, text } = await schicken("/dienst/" + encodeURIComponent(name), argumente);
    if (antwort.ok) return text;
    throw text;
  },
  empfangen(verteilen) {
    verteiler = verteilen;
  },
  beobachten(event) {
    if (quelle === null) {
      quelle = new EventSource("/ereignisse?schluessel=" + encodeURIComponent(schluessel));
      offen = new Promise((fertig) => {
        quelle.addEventListener("open", fertig, { once: true });
        quelle.addEventListener("error", fertig, { once: true });
      });
      quelle.addEventListener("message", (e) => {
        erhalten = JSON.parse(e.data);
        wartendePruefen();
      });
      // A stream that broke leaves nothing to wait for; it starts again with the counts then.
      quelle.addEventListener("error", () => {
        erhalten = null;
        wartendePruefen();
      });
    }
    beobachtet.add(event);
    quelle.addEventListener(event, (e) => {
      if (erhalten !== null) erhalten[event] = Number(e.lastEventId);
      verteiler(event, JSON.parse(e.data));
      wartendePruefen();
    });
  },
  dateiAdresse(pfad) {
    return (
      location.origin +
      "/datei?schluessel=" +
      encodeURIComponent(schluessel) +
      "&pfad=" +
      encodeURIComponent(pfad)
    );
  },
};

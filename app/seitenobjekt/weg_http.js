// The test host's transport for huelle.js: commands as POST /rufe/NAME, shell operations as
// POST /dienst/NAME, events as Server-Sent Events from /ereignisse, local files from /datei. The
// key comes from the page's own address (?schluessel=…).
const schluessel = new URLSearchParams(location.search).get("schluessel") ?? "";
let quelle = null;
let offen = Promise.resolve();
let verteiler = () => {};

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
    }
    quelle.addEventListener(event, (e) => verteiler(event, JSON.parse(e.data)));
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

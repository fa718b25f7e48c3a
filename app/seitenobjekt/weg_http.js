// The test host's transport for huelle.js: calls as POST /rufe/NAME, events as Server-Sent Events
// from /ereignisse. The key comes from the page's own address (?schluessel=…).
const schluessel = new URLSearchParams(location.search).get("schluessel") ?? "";
let quelle = null;
let offen = Promise.resolve();
let verteiler = () => {};

const weg = {
  async senden(name, argumente) {
    await offen;  // events of this call must find the stream connected
    const antwort = await fetch("/rufe/" + encodeURIComponent(name), {
      method: "POST",
      headers: { Authorization: "Bearer " + schluessel, "Content-Type": "application/json" },
      body: argumente,
    });
    const text = await antwort.text();
    if (antwort.ok) return text;
    throw antwort.status === 404 ? "unknown command `" + name + "`" : text;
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
};

// The window's transport for huelle.js: commands and shell operations through WebKit's script
// message handlers with reply, events from the shell through one hook that only the shell calls.
// The shell puts `dateiserver` ({ursprung, schluessel}: its local file server) before this script.
async function nachricht(griff, name, argumente) {
  try {
    return await griff.postMessage(JSON.stringify([name, argumente]));
  } catch (fehler) {
    throw fehler instanceof Error ? fehler.message : String(fehler);
  }
}

const weg = {
  senden(name, argumente) {
    return nachricht(window.webkit.messageHandlers.zarvik, name, argumente);
  },
  dienst(name, argumente) {
    return nachricht(window.webkit.messageHandlers.huelle, name, argumente);
  },
  empfangen(verteilen) {
    Object.defineProperty(window, "__huelleEreignis", { value: verteilen });
  },
  beobachten() {},
  dateiAdresse(pfad) {
    return (
      dateiserver.ursprung +
      "/datei?schluessel=" +
      dateiserver.schluessel +
      "&pfad=" +
      encodeURIComponent(pfad)
    );
  },
};

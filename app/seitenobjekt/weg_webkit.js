// The window's transport for huelle.js: calls through WebKit's script message handler with reply,
// events from the shell through one hook that only the shell calls.
const weg = {
  async senden(name, argumente) {
    try {
      return await window.webkit.messageHandlers.zarvik.postMessage(JSON.stringify([name, argumente]));
    } catch (fehler) {
      throw fehler instanceof Error ? fehler.message : String(fehler);
    }
  },
  empfangen(verteilen) {
    Object.defineProperty(window, "__huelleEreignis", { value: verteilen });
  },
  beobachten() {},
};

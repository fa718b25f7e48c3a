// The page's local storage: "zarvik-v1" (view, remembered defaults and clips) and
// "zarvik-abspieler" (the player's volume). Storage that cannot be read or written is ignored:
// the page then runs with its defaults and remembers nothing.

const SPEICHER = "zarvik-v1";
export const SPEICHER_ABSPIELER = "zarvik-abspieler";
const FRUEHERE_SCHLUESSEL = [
  ["qvt-encoder-v1", SPEICHER],
  ["qvt-encoder-abspieler", SPEICHER_ABSPIELER],
];

export function istObjekt(x) {
  return typeof x === "object" && x !== null && !Array.isArray(x);
}

// The storage itself, or null where the web view has none or refuses it.
export function speicher() {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

// Takes over the values of the product's former keys, once at every start before anything is
// read: copied only when the new key is empty, the former key removed in either case.
export function fruehereUebernehmen() {
  const ablage = speicher();
  if (!ablage) return;
  for (const [alt, neu] of FRUEHERE_SCHLUESSEL) {
    try {
      const wert = ablage.getItem(alt);
      if (wert === null) continue;
      if (ablage.getItem(neu) === null) ablage.setItem(neu, wert);
      ablage.removeItem(alt);
    } catch {
      // a full or refusing storage keeps what it has
    }
  }
}

// The stored object under `schluessel`; anything that is not an object counts as nothing.
export function ladenAus(schluessel) {
  try {
    const wert = JSON.parse(speicher()?.getItem(schluessel) ?? "null");
    return istObjekt(wert) ? wert : {};
  } catch {
    return {};
  }
}

export function laden() {
  return ladenAus(SPEICHER);
}

// Merges `teile` into what is stored and writes the whole object back.
export function speichern(teile) {
  try {
    speicher()?.setItem(SPEICHER, JSON.stringify({ ...laden(), ...teile }));
  } catch {
    // remembered nothing; the page goes on with what it has
  }
}

// The page's script: its parts bundled into the one served app.js. What the parts give is the
// page's one global object `zarvik` (the bundle's name), through which the tests reach inside;
// a name that two parts give fails the build.

import { starten } from "./start.js";

export * from "./texte_de.js";
export * from "./texte_en.js";
export * from "./daten.js";
export * from "./sprache.js";
export * from "./protokoll.js";
export * from "./format.js";
export * from "./speicher.js";
export * from "./zustand.js";
export * from "./einstellungen.js";
export * from "./ton.js";
export * from "./blase.js";
export * from "./fokus.js";
export * from "./zeichnen.js";
export * from "./hinweise.js";
export * from "./leiste.js";
export * from "./schlange.js";
export * from "./vorlage.js";
export * from "./abarbeitung.js";
export * from "./einrichten.js";
export * from "./tonfeld.js";
export * from "./vorschau.js";
export * from "./spieler.js";
export * from "./ansicht.js";
export * from "./clips.js";
export * from "./profi.js";
export * from "./handler.js";
export * from "./ereignisse.js";
export * from "./start.js";

starten();

// The audio panel: the tracks, their roles and gains, the report and the loudness curves.

import { info } from "./blase.js";
import { clipsAn } from "./clips.js";
import { aendern, laeuftJob } from "./einstellungen.js";
import { esc, fehlerText, meldung, zahl } from "./format.js";
import { TON_ENDUNG } from "./protokoll.js";
import { tx } from "./sprache.js";
import { gewaehlt, tonBericht, tonMessen } from "./ton.js";
import { zeichneHaupt } from "./zeichnen.js";
import { S, aktiv, rufe } from "./zustand.js";

const ROLLEN = ["mikro", "stimmen", "spiel", "musik", "sonst"];

// The gain entry of track `nr`, if there is one.
function pegelVon(e, nr) {
  return e.ton.pegel.find((p) => p.nr === nr);
}

// Sets one field of track `nr`'s entry, adding the entry first when there is none, so the list
// has at most one entry per track.
function pegelSetzen(e, nr, feld, wert) {
  let eintrag = pegelVon(e, nr);
  if (!eintrag) {
    eintrag = { nr, db: 0, rolle: "" };
    e.ton.pegel.push(eintrag);
  }
  eintrag[feld] = wert;
}

export function hatMikro(job) {
  const spuren = gewaehlt(job);
  return job.e.ton.pegel.some((p) => p.rolle === "mikro" && spuren.includes(p.nr));
}

// No gain was touched yet.
export function unberuehrt(job) {
  return job.e.ton.pegel.every((p) => !p.db);
}

// A whole number; a negative one with the minus sign U+2212.
function ganz(x) {
  return zahl(x, 0).replace("-", "−");
}

export function lufs(x) {
  return ganz(x) + " LUFS";
}

// "+2,5 dB", "−3,0 dB", "±0,0 dB".
export function dbText(db) {
  const zeichen = db > 0 ? "+" : db < 0 ? "−" : "±";
  return zeichen + zahl(Math.abs(db), 1) + " dB";
}

function messungVon(job, nr) {
  return job.mess?.find((m) => m.nr === nr);
}

// "Voice up front": the suggested gains, mixed into one track when there are several. Without a
// measurement it measures first; the measurement's end decides whether the suggestion follows.
// `still`: no toast, and a failure is passed on to the measurement that asked.
export async function stimmeVorn(job, still) {
  if (!job.mess) {
    tonMessen(job);
    return;
  }
  if (!hatMikro(job)) {
    meldung(tx("ton.erstMikro"), true);
    return;
  }
  if (laeuftJob(job)) {
    meldung(tx("laeuft.erst"), true);
    return;
  }
  const spuren = gewaehlt(job);
  let vorschlag;
  try {
    const args = { mess: job.mess, rollen: job.e.ton.pegel, gewaehlt: spuren };
    vorschlag = await rufe("ton_vorschlag", args);
  } catch (f) {
    if (still) throw f;
    meldung(fehlerText(f), true);
    return;
  }
  if (laeuftJob(job)) return; // a search or an encode started meanwhile
  aendern(
    job,
    (e) => {
      for (const p of vorschlag.pegel) pegelSetzen(e, p.nr, "db", p.db);
      if (spuren.length > 1) e.ton.mischen = true; // the distance only counts in one shared track
    },
    "ton",
  );
  job.bericht = vorschlag.bericht;
  job.tonHinweise = vorschlag.hinweise;
  berichtErsetzen(job);
  if (still) return;
  const abstand = vorschlag.bericht.abstand;
  meldung(abstand === null ? tx("ton.vorn") : tx("ton.vornMit", { n: ganz(abstand) }));
}

// The report box: the verdict and what it rests on, or what to do first.
export function berichtHtml(job) {
  const mehrere = gewaehlt(job).length > 1;
  const leer = (text) => `<div class="tonbericht leer">${esc(text)}</div>`;
  if (!job.mess) return leer(tx(mehrere ? "ton.nichtGemessen" : "ton.beiBedarf"));
  if (!job.bericht) return leer(tx("ton.rechne"));
  const { urteil, teile } = urteilVon(job, job.bericht, mehrere);
  const hinweise = (job.tonHinweise ?? []).map((h) => `<p class="klein">${esc(h)}</p>`).join("");
  return `<div class="tonbericht ist-${urteil}"><p>${teile.join(" · ")}</p>${hinweise}</div>`;
}

// "gut", "knapp" or "schlecht", and the parts of the report as markup.
function urteilVon(job, b, mehrere) {
  let urteil = "gut";
  const teile = [];
  if (b.abstand !== null) {
    if (!(b.abstand >= 9.5 && b.abstandKnapp >= 5.5))
      urteil = b.abstand >= 6 ? "knapp" : "schlecht";
    const kopf = { gut: "ton.gut", knapp: "ton.knapp", schlecht: "ton.leiseStimme" }[urteil];
    teile.push(`<b>${esc(tx(kopf))}</b>`);
    const abstand = tx("ton.abstand", { a: ganz(b.abstand), k: ganz(b.abstandKnapp) });
    teile.push(esc(abstand + (urteil === "gut" ? "" : tx("ton.abstandTipp"))));
  } else if (hatMikro(job)) teile.push(esc(tx("ton.kaumSprache")));
  else if (mehrere) {
    urteil = "knapp";
    teile.push(esc(tx("ton.welche")));
  }
  if (b.gesamt > -69) {
    const zusatz = b.gesamt > -13 ? tx("ton.laut") : b.gesamt < -20 ? tx("ton.leise") : "";
    teile.push(esc(tx("ton.gesamt", { l: lufs(b.gesamt) }) + zusatz));
  }
  if (b.lautSek > 3) teile.push(esc(tx("ton.begrenzer", { n: b.lautSek })));
  return { urteil, teile };
}

// The report box on the page anew, when the job is the one shown.
export function berichtErsetzen(job) {
  const box = job.id === S.aktiv ? document.querySelector("#haupt .tonbericht") : null;
  if (box) box.outerHTML = berichtHtml(job);
}

// The audio section of the job view.
export function zeichneTon(job) {
  const spuren = job.info.ton ?? [];
  const titel = `<h2>${esc(tx("ton.titel"))}</h2>`;
  if (spuren.length === 0)
    return (
      `<section class="abschnitt ton"><div class="abschnitt-kopf">${titel}</div>` +
      `<p>${esc(tx("ton.keiner"))}</p></section>`
    );
  return (
    `<section class="abschnitt ton">${tonKopf(job, titel)}${berichtHtml(job)}` +
    `<div class="spuren">${spuren.map((t) => spurHtml(job, t)).join("")}</div>${tonUnten(job)}</section>`
  );
}

// The heading with the measuring control and "Voice up front".
function tonKopf(job, titel) {
  const misst = job.tonMessung === "laeuft";
  const anteil = Math.round((job.tonAnteil ?? 0) * 100);
  const messen = misst
    ? `<span>${esc(tx("ton.messe"))} <b data-tonanteil>${anteil} %</b></span>` +
      `<button type="button" class="link" data-tun="messenstopp">${esc(tx("ton.abbrechen"))}</button>`
    : `<button type="button" class="knopf klein" data-tun="messen">` +
      `${esc(tx(job.mess ? "ton.neuMessen" : "ton.messen"))}</button>`;
  const vorn =
    gewaehlt(job).length > 0
      ? `<button type="button" class="knopf haupt" data-tun="stimmevorn"${misst ? " disabled" : ""}>` +
        `${esc(tx("ton.stimmeVorn"))}</button>${info("stimme")}`
      : "";
  return (
    `<div class="abschnitt-kopf">${titel}${info("ton")}` +
    `<div class="kopfknoepfe">${messen}${vorn}</div></div>`
  );
}

const KANAELE = { 1: "Mono", 2: "Stereo", 6: "5.1" };

function option(wert, an, text) {
  return `<option value="${esc(wert)}"${an ? " selected" : ""}>${esc(text)}</option>`;
}

// The track's name, and below it its codec, channels and measured loudness after the gain.
function spurName(job, t) {
  const sprache = t.sprache && t.sprache !== "und" ? " (" + t.sprache + ")" : "";
  const kanaele = KANAELE[t.kanaele] ?? tx("ton.kanaele", { n: t.kanaele });
  const fakten = [String(t.codec ?? "").toUpperCase(), kanaele];
  const m = messungVon(job, t.nr);
  const db = pegelVon(job.e, t.nr)?.db ?? 0;
  if (m) fakten.push(m.integriert > -69 ? lufs(m.integriert + db) : tx("ton.still"));
  return (
    `<div class="spur-name"><b>${esc((t.titel || tx("ton.spur", { n: t.nr + 1 })) + sprache)}</b>` +
    `<small>${esc(fakten.join(" · "))}</small></div>`
  );
}

function spurHtml(job, t) {
  const an = gewaehlt(job).includes(t.nr);
  const pegel = pegelVon(job.e, t.nr);
  const rolle = pegel?.rolle ?? "";
  const db = pegel?.db ?? 0;
  // While the job runs no change is taken, so none is offered.
  const aus = laeuftJob(job) ? " disabled" : "";
  const gesperrt = !an || laeuftJob(job) ? " disabled" : "";
  const optionen = ["", ...ROLLEN]
    .map((r) => option(r, r === rolle, tx(r ? "rolle." + r : "ton.wasIst")))
    .join("");
  const klassen = "spur" + (an ? "" : " ist-aus") + (rolle === "mikro" ? " ist-mikro" : "");
  return (
    `<div class="${klassen}">` +
    `<input type="checkbox" data-spur="${t.nr}"${an ? " checked" : ""}${aus}` +
    ` aria-label="${esc(tx("ton.behalten"))}" title="${esc(tx("ton.behalten"))}">` +
    spurName(job, t) +
    `<select data-rolle="${t.nr}" aria-label="${esc(tx("ton.wasAria"))}"${gesperrt}>` +
    `${optionen}</select>` +
    `<canvas class="pegelkurve" data-kurve="${t.nr}" height="38" role="img"` +
    ` aria-label="${esc(tx("ton.kurveAria"))}"></canvas>` +
    `<span class="spur-pegel"><input type="range" min="-40" max="30" step="0.5" value="${db}"` +
    ` data-db="${t.nr}" aria-label="${esc(tx("ton.lautstaerke"))}"${gesperrt}>` +
    `<output>${esc(dbText(db))}</output></span>` +
    `<small class="spur-wird">${esc(an ? ausgabeSpur(job, t.nr) : tx("ton.weg"))}</small></div>`
  );
}

// What the plan makes of a chosen track: the end of its output track's title.
function ausgabeSpur(job, nr) {
  const ausgaben = job.plan?.ton?.spuren ?? [];
  const stelle = job.e.ton.mischen ? 0 : gewaehlt(job).indexOf(nr);
  const titel = ausgaben[stelle]?.[0];
  if (typeof titel !== "string") return "";
  const trenner = titel.lastIndexOf(" · ");
  return trenner < 0 ? titel : titel.slice(trenner + 3);
}

const TON_MODI = ["original", "aac320", "aac256", "aac192", "aac160", "flac"];

// The audio quality and, for several tracks, the switch that mixes them.
function tonUnten(job) {
  const { ton } = job.e;
  const wert = ton.modus === "aac" ? "aac" + ton.kbps : ton.modus;
  const optionen = TON_MODI.map((m) => option(m, m === wert, tx("ton." + m))).join("");
  const geaendert = gewaehlt(job).some((nr) => pegelVon(job.e, nr)?.db);
  let html =
    `<div class="feld"><label>${esc(tx("ton.qualitaet"))}` +
    `<select data-ton-modus>${optionen}</select></label>` +
    `<small>${esc(tx(geaendert ? "ton.neuGerechnet" : "ton.unveraendert"))}</small></div>`;
  if ((job.info.ton ?? []).length > 1) {
    const clips = clipsAn(job);
    const unter = clips ? "ton.mitClips" : ton.mischen ? "ton.eineSpur" : "ton.einzeln";
    html +=
      `<div class="feld"><span class="feldname">${esc(tx("ton.mehrere"))} ${info("mischen")}</span>` +
      `<label class="schalter"><input type="checkbox" data-ton-mischen` +
      `${ton.mischen || clips ? " checked" : ""}${clips ? " disabled" : ""}>` +
      `${esc(tx("hw.mischen"))}</label>` +
      `<small>${esc(tx(unter))}</small></div>`;
  }
  return `<div class="felder ton-unten">${html}</div>`;
}

const KURVE_HOEHE = 38;

// A loudness's height on the curve: -60 and below on the bottom line, 0 on the top line.
function kurvenY(v) {
  return 36 - Math.min(1, Math.max(0, (v + 60) / 60)) * 34;
}

// Every track's loudness curve on its canvas, sharp at the display's pixel ratio.
export function kurvenZeichnen(job) {
  const leinwaende = [...document.querySelectorAll("#haupt canvas[data-kurve]")];
  if (leinwaende.length === 0) return;
  const farben = kurvenFarben(leinwaende[0]);
  for (const leinwand of leinwaende)
    kurveZeichnen(job, leinwand, Number(leinwand.dataset.kurve), farben);
}

// The style sheet's colour tokens as the canvas takes them: the tokens pick their value by the
// theme, which only the computed style resolves.
function kurvenFarben(el) {
  const farben = {};
  for (const token of ["--linie", "--neben", "--bronze", "--flaeche2"]) {
    el.style.color = `var(${token})`;
    farben[token] = getComputedStyle(el).color;
  }
  el.style.color = "";
  return farben;
}

function kurveZeichnen(job, leinwand, nr, farben) {
  const w = Math.max(1, Math.round(leinwand.clientWidth));
  const dichte = window.devicePixelRatio || 1;
  leinwand.width = Math.max(1, Math.round(w * dichte));
  leinwand.height = Math.round(KURVE_HOEHE * dichte);
  const g = leinwand.getContext("2d");
  g.setTransform(dichte, 0, 0, dichte, 0, 0);
  g.clearRect(0, 0, w, KURVE_HOEHE);
  g.setLineDash([3, 3]);
  g.lineWidth = 1;
  g.strokeStyle = farben["--linie"];
  g.beginPath();
  g.moveTo(0, kurvenY(-16) + 0.5);
  g.lineTo(w, kurvenY(-16) + 0.5);
  g.stroke();
  g.setLineDash([]);
  const sekunden = messungVon(job, nr)?.sekunden ?? [];
  if (sekunden.length === 0) {
    g.font = `11.5px ${getComputedStyle(document.body).fontFamily}`;
    g.fillStyle = farben["--neben"];
    g.fillText(tx(job.tonMessung === "laeuft" ? "kurve.misst" : "kurve.nicht"), 6, 23);
    return;
  }
  vsUnterlegen(job, g, w, farben);
  kurveFuellen(job, g, w, nr, sekunden, farben);
}

// The preview's stretch under the curve, at full height.
function vsUnterlegen(job, g, w, farben) {
  const dauer = job.info?.dauer;
  const vs = job.vs;
  if (!vs || !(dauer > 0) || typeof vs.ab !== "number" || typeof vs.dauer !== "number") return;
  g.fillStyle = farben["--flaeche2"];
  g.fillRect((vs.ab / dauer) * w, 0, Math.max(2, (vs.dauer / dauer) * w), KURVE_HOEHE);
}

// One point per pixel column, the loudest second it covers, raised by the track's gain.
function kurveFuellen(job, g, w, nr, sekunden, farben) {
  const pegel = pegelVon(job.e, nr);
  const db = pegel?.db ?? 0;
  const mikro = pegel?.rolle === "mikro";
  const schritt = sekunden.length / w;
  g.beginPath();
  g.moveTo(0, KURVE_HOEHE);
  for (let x = 0; x < w; x++) {
    const a = Math.floor(x * schritt);
    const b = Math.max(a + 1, Math.floor((x + 1) * schritt));
    let v = -70;
    for (let s = a; s < b && s < sekunden.length; s++) v = Math.max(v, sekunden[s]);
    g.lineTo(x + 0.5, v > -69 ? kurvenY(v + db) : kurvenY(-70));
  }
  g.lineTo(w, KURVE_HOEHE);
  g.closePath();
  const an = gewaehlt(job).includes(nr);
  g.fillStyle = farben[!an ? "--linie" : mikro ? "--bronze" : "--neben"];
  g.globalAlpha = mikro ? 0.85 : 0.55;
  g.fill();
  g.globalAlpha = 1;
}

// A window of another size gives the curves another width.
export function kurvenNachGroesse() {
  const job = aktiv();
  if (job?.info) kurvenZeichnen(job);
}

// The report follows a moving slider 120 ms after its last movement.
let berichtUhr = null;

function pegelZiehen(el, job) {
  if (laeuftJob(job)) return;
  const nr = Number(el.dataset.db);
  const db = Number(el.value);
  el.nextElementSibling.textContent = dbText(db);
  pegelSetzen(job.e, nr, "db", db);
  kurvenZeichnen(job);
  clearTimeout(berichtUhr);
  berichtUhr = setTimeout(() => tonBericht(job), 120);
}

// A change through `aendern`; a refused one puts the controls back as they were.
function tonAendern(job, aenderung) {
  const gemacht = aendern(job, aenderung, "ton");
  if (!gemacht) zeichneHaupt();
  return gemacht;
}

function pegelLoslassen(el, job) {
  clearTimeout(berichtUhr); // the change below asks for the report itself
  tonAendern(job, (e) => pegelSetzen(e, Number(el.dataset.db), "db", Number(el.value)));
}

// Every box checked keeps every track ([]), none keeps none ([-1]).
function spurenWaehlen(job) {
  const kaesten = [...document.querySelectorAll("#haupt input[data-spur]")];
  const an = kaesten.filter((k) => k.checked).map((k) => Number(k.dataset.spur));
  const spuren = an.length === kaesten.length ? [] : an.length === 0 ? [-1] : an;
  if (tonAendern(job, (e) => (e.ton.spuren = spuren)) && an.length === 0) meldung(tx("ab.stumm"));
}

// At most one track is the microphone.
function rolleWaehlen(el, job) {
  const nr = Number(el.dataset.rolle);
  const rolle = el.value;
  tonAendern(job, (e) => {
    if (rolle === "mikro")
      for (const p of e.ton.pegel) if (p.nr !== nr && p.rolle === "mikro") p.rolle = "";
    pegelSetzen(e, nr, "rolle", rolle);
  });
}

function tonModusWaehlen(el, job) {
  const wert = el.value;
  tonAendern(job, (e) => {
    if (wert.startsWith("aac")) {
      e.ton.modus = "aac";
      e.ton.kbps = Number(wert.slice(3));
    } else e.ton.modus = wert;
  });
}

// Actions, inputs and changes of the audio panel, merged into the handler tables.
export const TON_TATEN = {
  messen: { mitJob: true, tun: (job) => tonMessen(job) },
  messenstopp: {
    mitJob: true,
    tun: (job) => rufe("abbrechen", { id: job.id + TON_ENDUNG }).catch(() => {}),
  },
  stimmevorn: { mitJob: true, tun: (job) => stimmeVorn(job, false) },
};
export const TON_EINGABEN = [{ attr: "db", tun: pegelZiehen }];
export const TON_AENDERUNGEN = [
  { attr: "db", tun: pegelLoslassen },
  { attr: "spur", tun: (el, job) => spurenWaehlen(job) },
  { attr: "rolle", tun: rolleWaehlen },
  { attr: "tonModus", tun: tonModusWaehlen },
  { attr: "tonMischen", tun: (el, job) => tonAendern(job, (e) => (e.ton.mischen = el.checked)) },
];

// Drawing: each function rebuilds one region of the page from markup text. Every value that
// comes from a file, the user or the core goes through `esc` on its way into markup.

function zeichne() {
  zeichneListe();
  zeichneHaupt();
  zeichneLeiste();
}

// The whole page when the job is the selected one, else only the queue list.
function zeichneHauptWennAktiv(job) {
  if (job.id === S.aktiv) zeichne();
  else zeichneListe();
}

// The queue line of a job, as plain text.
function jobZustand(job) {
  switch (job.status) {
    case "analyse":
      return tx("zu.analyse");
    case "bereit":
      return job.info ? tx("zu.bereitGroesse", { g: groesse(job.info.groesse) }) : tx("zu.bereit");
    case "sucht":
      return job.stand?.schritt || tx("zu.probe");
    case "kodiert":
      return tx("zu.kodiert", { p: Math.floor((job.fort?.anteil ?? 0) * 100) });
    case "fertig":
      return "✓ " + groesse(job.fertig.bytes) + " (" + ersparnisText(job) + " %)";
    case "abgebrochen":
      return tx("zu.abgebrochen");
    case "wartet":
      return tx(job.probeWartet ? "zu.wartetProbe" : "zu.wartet");
    case "fehler":
      return tx("zu.fehler");
    default:
      return "";
  }
}

// The saving of a finished job with its sign: "−12" smaller, "+5" larger than the source.
function ersparnisText(job) {
  const s = Math.round(100 - (job.fertig.bytes / job.info.groesse) * 100);
  return s >= 0 ? "−" + s : "+" + -s;
}

function zustandHtml(job) {
  return esc(jobZustand(job));
}

function fortschrittsAnteil(job) {
  if (job.status === "kodiert") return job.fort?.anteil ?? 0;
  if (job.status === "sucht") return job.stand?.anteil ?? 0;
  return 0;
}

function jobEintrag(job) {
  const bild = job.bilder[1] || job.bilder[0];
  const anteil = fortschrittsAnteil(job);
  const daumen = bild ? ` style="background-image: url(&quot;${esc(bild)}&quot;)"` : "";
  const balken =
    anteil > 0
      ? `<span class="balken"><span style="width: ${(anteil * 100).toFixed(1)}%"></span></span>`
      : "";
  const weg = laeuftJob(job)
    ? ""
    : `<button type="button" class="weg" data-weg="${esc(job.id)}"` +
      ` aria-label="${esc(tx("liste.weg"))}" title="${esc(tx("liste.wegTitel"))}">×</button>`;
  return (
    `<li class="job ist-${esc(job.status)}" data-job="${esc(job.id)}" tabindex="0"` +
    ` aria-current="${job.id === S.aktiv}"><span class="daumen"${daumen}></span>` +
    `<span class="job-text"><span class="job-name" title="${esc(job.pfad)}">${esc(job.name)}</span>` +
    `<span class="job-zustand">${zustandHtml(job)}</span></span>${balken}${weg}</li>`
  );
}

// Whether a job still needs an estimate before a batch of estimates.
function brauchtProbe(job) {
  return job.status === "bereit" && !!job.info && !job.ergebnis && !job.e.bildKopieren;
}

function zeichneListe() {
  document.getElementById("liste").innerHTML = S.jobs.map(jobEintrag).join("");
  document.querySelector(".schlange").classList.toggle("ist-leer", S.jobs.length === 0);
  const bereit = S.jobs.filter((j) => j.status === "bereit").length;
  const alle = document.getElementById("alle");
  alle.disabled = S.laeuft || bereit === 0;
  alle.textContent = bereit > 1 ? tx("liste.kodierenN", { n: bereit }) : tx("liste.kodieren");
  const offen = S.jobs.filter(brauchtProbe).length;
  const proben = document.getElementById("alleProben");
  proben.hidden = S.jobs.length < 2;
  proben.disabled = S.laeuft || offen === 0;
  proben.textContent = offen > 1 ? tx("liste.probenN", { n: offen }) : tx("liste.proben");
}

// The main area; it keeps its scroll position across a redraw.
function zeichneHaupt() {
  const haupt = document.getElementById("haupt");
  const oben = haupt.scrollTop;
  haupt.innerHTML = hauptHtml();
  haupt.scrollTop = oben;
}

function hauptHtml() {
  if (S.umg === null) return `<p class="mitte">${esc(tx("haupt.pruefe"))}</p>`;
  if (!S.umg.werkzeug) return einrichten();
  const job = aktiv();
  if (!job) return leereAnsicht();
  if (job.info) return jobAnsicht(job);
  if (job.status === "fehler") return `<p class="mitte">${tx("haupt.nichtLesbar")}${esc(job.fehler)}</p>`;
  return `<p class="mitte">${tx("haupt.lese", { name: esc(job.name) })}</p>`;
}

function leereAnsicht() {
  return (
    `<div class="leer"><h1>${esc(tx("haupt.titel"))}</h1><p>${esc(tx("haupt.text"))}</p>` +
    `<button type="button" class="knopf haupt" data-tun="hinzu">${esc(tx("haupt.waehlen"))}</button></div>`
  );
}

// The head of the job view: the still frames, the file name and where the result will go.
function jobAnsicht(job) {
  const ziel = job.plan ? `<p class="ziel">${tx("kopf.ziel", { p: esc(job.plan.zielpfad) })}</p>` : "";
  return (
    `<section class="videokopf"><div class="streifen"></div>` +
    `<div class="videodaten"><h1>${esc(job.name)}</h1>${ziel}</div></section>`
  );
}

// What `umgebung` answers when no folder holds both tools; the setup box says that already.
const NICHT_GEFUNDEN = ["ffmpeg nicht gefunden", "ffmpeg not found"];

// The setup box that stands in for everything else while there are no tools.
function einrichten() {
  const fehler = S.umg.fehler && !NICHT_GEFUNDEN.includes(S.umg.fehler);
  return (
    `<div class="einrichten"><h1>${esc(tx("ein.titel"))}</h1>` +
    `<p>${tx("ein.text1")}</p><p>${esc(tx("ein.text2"))}</p>` +
    `<div class="ladebalken" hidden><span></span></div><p class="ladezeile" hidden></p>` +
    `<div class="knoepfe"><button type="button" class="knopf" data-tun="neupruefen">` +
    `${esc(tx("ein.suchen"))}</button></div>` +
    (fehler ? `<p class="fehlertext">${esc(S.umg.fehler)}</p>` : "") +
    `<p class="klein">${tx("ein.selbst", { o: esc(S.umg.ordner) })}</p></div>`
  );
}

// The bottom bar, for an analysed, selected job while there are tools.
function zeichneLeiste() {
  const job = aktiv();
  const leiste = document.getElementById("leiste");
  leiste.hidden = !(job?.info && S.umg?.werkzeug);
  if (leiste.hidden) return;
  leiste.innerHTML =
    `<div class="leiste-werte"><span>${esc(tx("le.vorher"))}</span>` +
    ` <b>${esc(groesse(job.info.groesse))}</b></div>`;
}

// The view switch shows the view in use.
function modusMarkieren() {
  for (const knopf of document.querySelectorAll(".modus [data-modus]"))
    knopf.setAttribute("aria-checked", String(knopf.dataset.modus === S.modus));
}

// The graphics card's name without the maker's words in front.
function kartenName(name) {
  return String(name ?? "").replace(/^NVIDIA( GeForce)? /, "");
}

// The status button in the header: what the tools can do, as a coloured dot and a short text.
function statusZeigen() {
  const knopf = document.getElementById("status");
  knopf.classList.remove("ist-ok", "ist-cpu", "ist-fehlt");
  delete knopf.dataset.t; // the text now says what the tools can do, in any language
  if (!S.umg?.werkzeug) {
    knopf.textContent = tx("status.fehlt");
    knopf.classList.add("ist-fehlt");
    return;
  }
  const k = kann();
  const codecs = [
    ["AV1", "av1Nvenc"],
    ["HEVC", "hevcNvenc"],
    ["H.264", "h264Nvenc"],
  ].filter(([, flag]) => k[flag] === true);
  if (codecs.length === 0) {
    knopf.textContent = tx("status.cpu");
    knopf.classList.add("ist-cpu");
    return;
  }
  const name = kartenName(k.grafikkarte) || "NVIDIA";
  knopf.textContent = [name, ...codecs.map(([c]) => c)].join(" · ");
  knopf.classList.add("ist-ok");
}

// Searches and probes the tools (again with `neu`), then redraws the status and the page.
async function umgebung(neu) {
  S.umg = await rufe("umgebung", { neu });
  statusZeigen();
  zeichne();
}

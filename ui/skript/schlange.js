// The queue: adding videos by dialog or drop, selecting and removing them.

function endungVon(pfad) {
  const name = pfad.split("/").pop();
  return name.slice(name.lastIndexOf(".") + 1).toLowerCase();
}

// The native open dialog for several videos. Without the shell's dialogs nothing opens.
async function waehlen() {
  if (!huelle.dialog) return;
  try {
    const pfade = await huelle.dialog.oeffnen({
      titel: tx("ab.waehlen"),
      mehrere: true,
      filter: [
        { name: tx("videos"), endungen: VIDEO_ENDUNGEN },
        { name: tx("alleDateien"), endungen: ["*"] },
      ],
    });
    if (pfade) hinzufuegen([pfade].flat());
  } catch (f) {
    meldung(fehlerText(f), true);
  }
}

// Files dragged over the window and dropped: only videos are taken.
function ablegen({ art, pfade }) {
  document.body.classList.toggle("zieht", art === "enter" || art === "over");
  if (art !== "drop") return;
  const videoPfade = (pfade ?? []).filter((p) => VIDEO_ENDUNGEN.includes(endungVon(p)));
  if (videoPfade.length > 0) hinzufuegen(videoPfade);
  else meldung(tx("ab.keinVideo"), true);
}

// Adds the videos that are not in the queue yet and reads each one.
function hinzufuegen(pfade) {
  if (!S.umg?.werkzeug) {
    meldung(tx("erst.ffmpeg"), true);
    return;
  }
  for (const pfad of pfade) {
    if (S.jobs.some((j) => j.pfad === pfad)) continue;
    const job = neuerAuftrag(pfad);
    S.jobs.push(job);
    if (!aktiv()) S.aktiv = job.id;
    analysieren(job);
  }
  zeichne();
}

async function analysieren(job) {
  let info = null;
  let fehler = null;
  try {
    info = await rufe("analysieren", { pfad: job.pfad });
  } catch (f) {
    fehler = fehlerText(f);
  }
  if (!S.jobs.includes(job)) return; // removed while it was read
  if (info) analyseAnnehmen(job, info);
  else {
    job.status = "fehler";
    job.fehler = fehler;
  }
  zeichneHauptWennAktiv(job);
}

// A remembered size or rate limit that the source does not reach has nothing to limit.
function analyseAnnehmen(job, info) {
  job.info = info;
  job.status = "bereit";
  if (job.e.hoeheMax != null && job.e.hoeheMax >= info.hoehe) job.e.hoeheMax = null;
  if (job.e.fpsMax != null && job.e.fpsMax >= info.fps - 0.01) job.e.fpsMax = null;
  planen(job);
}

function auswaehlen(id) {
  S.aktiv = id;
  zeichne();
  document.getElementById("haupt").scrollTop = 0;
}

// Takes a job out of the queue; the source file stays. Its measurement and preview are
// cancelled, and a waiting batch skips it.
function entfernen(id) {
  const job = jobVon(id);
  if (!job || laeuftJob(job)) return;
  job.status = "entfernt";
  for (const endung of ["-t", "-v"]) rufe("abbrechen", { id: job.id + endung }).catch(() => {});
  S.jobs = S.jobs.filter((j) => j !== job);
  if (S.aktiv === id) S.aktiv = S.jobs[0]?.id ?? null;
  zeichne();
}

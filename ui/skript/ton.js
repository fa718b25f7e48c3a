// The audio settings that several views share: which tracks are chosen and the loudness report.

// The numbers of the chosen tracks: [-1] chooses none, an empty list every track.
function gewaehlt(job) {
  const spuren = job.e.ton.spuren;
  if (spuren.length === 1 && spuren[0] === -1) return [];
  const alle = (job.info?.ton ?? []).map((t) => t.nr);
  return spuren.length === 0 ? alle : alle.filter((nr) => spuren.includes(nr));
}

// Asks for the loudness report of the job's measurements at its current gains; a failure keeps
// the report it had.
async function tonBericht(job) {
  if (!job.mess) return;
  try {
    job.bericht = await rufe("ton_bericht", {
      mess: job.mess,
      pegel: job.e.ton.pegel,
      gewaehlt: gewaehlt(job),
    });
  } catch {
    // the report box keeps what it showed
  }
}

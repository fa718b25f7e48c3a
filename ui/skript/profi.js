// The expert panel: every encoder setting, trim, container, folder, name addition and the
// command line.

function profiAbschnitt(job) {
  return "";
}

const PROFI_TATEN = {};
const PROFI_EINGABEN = [];
const PROFI_AENDERUNGEN = [];

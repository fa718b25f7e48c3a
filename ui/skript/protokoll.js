// The protocol's fixed strings, each once: the endings that make a job's id the id of its preview
// and of its loudness measurement, the core's events, and the error text that means a cancel.

export const VORSCHAU_ENDUNG = "-v";
export const TON_ENDUNG = "-t";

export const EREIGNIS = {
  suche: "suche",
  fortschritt: "fortschritt",
  vorschau: "vorschau",
  tonmessung: "tonmessung",
  laden: "laden",
};

// A command that was cancelled fails with exactly this text.
export const ABGEBROCHEN = "abgebrochen";

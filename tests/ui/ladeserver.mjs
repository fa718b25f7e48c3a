// For the page tests of the one-click ffmpeg: a local HTTPS server with a certificate authority
// made with openssl at test time, and the build's archive made with tar: the two tools are small
// scripts that hand every run to Debian's ffmpeg and ffprobe under a time and a memory limit, and
// a file of random bytes makes the archive big enough for progress reports.

import { spawnSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { availableParallelism } from "node:os";
import { join } from "node:path";

export const ARCHIV = "ffmpeg-master-latest-linux64-gpl.tar.xz";
const MIB = 1 << 20;

function laufen(programm, argumente, ordner) {
  const lauf = spawnSync(programm, argumente, { cwd: ordner, timeout: 60000, encoding: "utf8" });
  if (lauf.status !== 0) throw new Error(`${programm}: ${lauf.stderr || lauf.error}`);
}

// A certificate authority and a certificate for 127.0.0.1 signed by it, in `ordner`.
function zertifikate(ordner) {
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  laufen(
    "openssl",
    [
      "req",
      "-x509",
      ...ec,
      "-keyout",
      "ca.key",
      "-out",
      "ca.pem",
      "-days",
      "30",
      "-subj",
      "/CN=Zarvik Test CA",
      "-addext",
      "basicConstraints=critical,CA:TRUE",
      "-addext",
      "keyUsage=critical,keyCertSign,cRLSign",
    ],
    ordner,
  );
  laufen(
    "openssl",
    ["req", ...ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"],
    ordner,
  );
  writeFileSync(
    join(ordner, "server.ext"),
    "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n" +
      "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n",
  );
  laufen(
    "openssl",
    [
      "x509",
      "-req",
      "-in",
      "server.csr",
      "-CA",
      "ca.pem",
      "-CAkey",
      "ca.key",
      "-set_serial",
      "1",
      "-days",
      "30",
      "-extfile",
      "server.ext",
      "-out",
      "server.pem",
    ],
    ordner,
  );
  return {
    ca: join(ordner, "ca.pem"),
    key: readFileSync(join(ordner, "server.key")),
    cert: readFileSync(join(ordner, "server.pem")),
  };
}

// A script that runs the real tool under limits; put into a work folder, the tool search finds it.
// The address space grows with the cores, as SVT-AV1's reservation for its threads does (below it
// the encoder hangs instead of failing).
export function begrenztesWerkzeug(ordner, name, sekunden = 120) {
  mkdirSync(ordner, { recursive: true });
  const pfad = join(ordner, name);
  const kilobytes = (4096 + 1024 * availableParallelism()) * 1024;
  writeFileSync(
    pfad,
    `#!/bin/sh\nulimit -v ${kilobytes}\nulimit -t ${sekunden}\nexec '/usr/bin/${name}' "$@"\n`,
  );
  chmodSync(pfad, 0o755);
  return pfad;
}

// The archive as the build project lays it out, with `fuellung` random bytes beside the tools.
function archivBauen(ordner, fuellung) {
  const oben = "ffmpeg-master-latest-linux64-gpl";
  const bin = join(ordner, "inhalt", oben, "bin");
  for (const name of ["ffmpeg", "ffprobe"]) begrenztesWerkzeug(bin, name);
  writeFileSync(join(ordner, "inhalt", oben, "fuellung.bin"), randomBytes(fuellung));
  laufen("tar", ["-cJf", join(ordner, ARCHIV), "-C", join(ordner, "inhalt"), oben], ordner);
  return readFileSync(join(ordner, ARCHIV));
}

export class Ladeserver {
  // `ordner` holds the certificates and the archive.
  static async starten(ordner, { fuellung = 5 * MIB } = {}) {
    mkdirSync(ordner, { recursive: true });
    const server = new Ladeserver(zertifikate(ordner), archivBauen(ordner, fuellung));
    await new Promise((fertig) => server.server.listen(0, "127.0.0.1", fertig));
    return server;
  }

  constructor({ ca, key, cert }, archiv) {
    this.ca = ca;
    this.archiv = archiv;
    this.art = "mit_laenge"; // or "ohne_laenge" (chunked), "fehlt" (404)
    this.halt = null; // bytes after which the body waits for `weiter()`
    this.freigabe = Promise.resolve();
    this.server = createServer({ key, cert }, (anfrage, antwort) =>
      this.antworten(anfrage, antwort),
    );
  }

  get adresse() {
    return `https://127.0.0.1:${this.server.address().port}/latest/${ARCHIV}`;
  }

  // The next body stops after `bytes` until `weiter()` is called.
  anhalten(bytes) {
    this.halt = bytes;
    this.freigabe = new Promise((f) => (this.weiter = f));
  }

  async antworten(anfrage, antwort) {
    if (anfrage.url === "/latest/checksums.sha256") {
      const summe = createHash("sha256").update(this.archiv).digest("hex");
      antwort.writeHead(200, { "Content-Type": "text/plain" });
      antwort.end(`${summe}  ${ARCHIV}\n`);
      return;
    }
    if (anfrage.url !== `/latest/${ARCHIV}` || this.art === "fehlt") {
      antwort.writeHead(404).end();
      return;
    }
    const kopf = { "Content-Type": "application/octet-stream" };
    if (this.art === "mit_laenge") kopf["Content-Length"] = this.archiv.length;
    antwort.writeHead(200, kopf);
    const halt = this.halt ?? this.archiv.length;
    antwort.write(this.archiv.subarray(0, halt));
    await this.freigabe;
    antwort.end(this.archiv.subarray(halt));
  }

  beenden() {
    this.weiter?.();
    this.server.closeAllConnections();
    return new Promise((f) => this.server.close(f));
  }
}

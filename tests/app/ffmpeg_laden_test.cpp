// The one-click ffmpeg against a local HTTPS server made at test time: what each kind of archive
// and answer leaves on disk, the events, the checksum, the redirects, the window's end, and the
// road through the test host to `umgebung`.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/kommandos/auspacken.h"
#include "app/kommandos/https_abruf.h"
#include "app/kommandos/pruefsumme.h"
#include "app/src/fenster_ereignis.h"
#include "hilfen.h"
#include "huellen_double.h"
#include "kern/sprache.h"
#include "ladeserver.h"
#include "pruefstandprozess.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Angebot;
using test::Eintrag;
using test::Ladeserver;
using test::Pruefstandprozess;

// The path of each archive offered below ends in this name, and the checksum list is searched for
// exactly this name.
constexpr std::string_view archiv_name = "ffmpeg-master-latest-linux64-gpl.tar.xz";
constexpr std::uint64_t mib = std::uint64_t{1} << 20;
// The four scripts differ in their text, so comparing a file's bytes tells whether the old or the
// new tool is in place.
const std::string neues_ffmpeg = "#!/bin/sh\necho neues ffmpeg\n";
const std::string neues_ffprobe = "#!/bin/sh\necho neues ffprobe\n";
const std::string altes_ffmpeg = "#!/bin/sh\necho altes ffmpeg\n";
const std::string altes_ffprobe = "#!/bin/sh\necho altes ffprobe\n";
const std::string fehlt_text = "Im Download fehlten ffmpeg oder ffprobe.";

// The folder must end in a slash, as the names are simply appended. Only ffmpeg can be swapped for
// other content; ffprobe is the small new script in each pair.
std::vector<Eintrag> paar_unter(const std::string& ordner,
                                const std::string& ffmpeg = neues_ffmpeg) {
  return {{ordner + "ffmpeg", ffmpeg}, {ordner + "ffprobe", neues_ffprobe}};
}

// Far below the 2 MiB between two progress reports, so a download of this archive reports nothing
// but the unpacking.
std::string klein() {
  auto eintraege = paar_unter("ffmpeg-master-latest-linux64-gpl/bin/");
  eintraege.push_back({"ffmpeg-master-latest-linux64-gpl/LICENSE.txt", "GPL\n"});
  return test::archiv_bauen(eintraege);
}

// An ffmpeg of 7 MiB that does not compress: the archive is as large.
const std::string& grosses_ffmpeg() {
  // Made once and kept, because the same random bytes go into the archive and are later compared
  // with the installed file.
  static const std::string bytes = test::zufallsbytes(7 * mib);
  return bytes;
}
std::string gross() {
  return test::archiv_bauen(paar_unter("top/bin/", grosses_ffmpeg()));
}

// Like the real list: the other builds' lines around the one that counts.
std::string liste_mit(const std::string& summe) {
  // Each line is a digest, two spaces and a name. The neighbours carry digests of other text, so
  // picking the wrong line would end in a checksum error instead of passing unnoticed.
  return test::sha256("shared") + "  ffmpeg-master-latest-linux64-gpl-shared.tar.xz\n" + summe +
         "  " + std::string(archiv_name) + "\n" + test::sha256("lgpl") +
         "  ffmpeg-master-latest-linux64-lgpl.tar.xz\n";
}

// The archive and its checksum list in `ordner`; returns the archive's path on the server.
std::string anbieten(Ladeserver& s, const std::string& ordner, const std::string& archiv,
                     Angebot::Art art = Angebot::Art::mit_laenge,
                     const std::string& typ = "application/octet-stream") {
  // The list lies in the same folder as the archive, since the program is given the archive's
  // address alone and looks for the list beside it. The folder must begin and end with a slash.
  s.anbieten(ordner + "checksums.sha256", {liste_mit(test::sha256(archiv)), {}, "text/plain"});
  s.anbieten(ordner + std::string(archiv_name), {archiv, art, typ});
  return ordner + std::string(archiv_name);
}

// A chain of `anzahl` redirects in front of the archive.
std::string weiterleitungen(Ladeserver& s, int anzahl, const std::string& archiv) {
  // Folder 0 holds the real archive and each higher number points to the one below. With two
  // redirects the download starts at /weiter/2/, goes to /weiter/1/ and ends at /weiter/0/.
  const auto pfad = [](int n) { return "/weiter/" + std::to_string(n) + "/"; };
  anbieten(s, pfad(0), archiv);
  for (int n = 1; n <= anzahl; ++n)
    s.anbieten(pfad(n) + std::string(archiv_name),
               {s.adresse(pfad(n - 1) + std::string(archiv_name)), Angebot::Art::weiterleitung});
  // The list is looked for beside the address the download starts from, so the head of the chain
  // needs one of its own. It is served directly; only the archive's request goes through the
  // redirects.
  s.anbieten(pfad(anzahl) + "checksums.sha256", {liste_mit(test::sha256(archiv))});
  return pfad(anzahl) + std::string(archiv_name);
}

// How far the archive file came before it was deleted.
enum class Rest {
  keins,        // never made: the list or the request failed, or its length was over the limit
  teil,         // it arrived in part
  abgelehnt,    // whole, but its checksum was wrong, nothing was unpacked
  unbrauchbar,  // whole and checked, but the unpacking failed
  geloescht,    // unpacked
};
enum class Laenge { genau, keine, kodiert };  // what `gesamt` reports

// The defaults describe a download that succeeds with its length announced, and a case names only
// what differs. The cases are filled by position, so a field added or moved in the middle shifts
// the values of the cases after it. The error text and `rest` belong together: both decide which
// progress reports are expected.
struct Fall {
  std::string name;
  std::function<std::string()> archiv;  // the body served as the archive
  std::function<std::string(Ladeserver&, const std::string& archiv)> liefern;  // → its path
  std::string fehler;  // the error text, or its beginning when it ends in "…"; empty: success
  Rest rest = Rest::geloescht;
  Laenge laenge = Laenge::genau;
  std::string ffmpeg = neues_ffmpeg;  // what a successful download installs
  bool englisch = false;
  bool vertraut = true;  // the download trusts the test's certificate authority
  std::uint64_t hoechstens = groesstes_archiv;
  Stillstand stillstand = {};
};

// Short, so that the stalling cases end soon after the server falls silent. Both numbers come back
// in the error text as 64 KiB and 1 s.
constexpr Stillstand nach_einer_sekunde{64 * 1024, std::chrono::seconds(1)};

using Liefern = std::function<std::string(Ladeserver&, const std::string&)>;

// Binds the kind of answer and the content type now; the server and the archive come when the case
// runs. Both are captured by value because the closure outlives this call.
Liefern geliefert(Angebot::Art art, const std::string& typ = "application/octet-stream") {
  return [art, typ](Ladeserver& s, const std::string& a) {
    return anbieten(s, "/fall/", a, art, typ);
  };
}
const Liefern normal = geliefert(Angebot::Art::mit_laenge);

// The list names the archive, with the checksum of other bytes.
const Liefern falsche_summe = [](Ladeserver& s, const std::string& a) {
  // Offers a matching list first; the next call puts the wrong one at the same path. The archive
  // itself is whole, so it is downloaded completely before it is rejected.
  anbieten(s, "/fall/", a);
  s.anbieten("/fall/checksums.sha256", {liste_mit(test::sha256(a + "x"))});
  return "/fall/" + std::string(archiv_name);
};

// The list is there, the archive is not.
const Liefern archiv_fehlt = [](Ladeserver& s, const std::string& a) {
  // The list must be there and name the archive: it is fetched first, and only then does the 404
  // come from the archive's own request.
  s.anbieten("/leer/checksums.sha256", {liste_mit(test::sha256(a))});
  return "/leer/" + std::string(archiv_name);
};

// The table covers archive layouts, then requests and checksum lists, then limits and broken
// transfers. The two size limits are met differently: the 7 MiB archive announces its length and
// is refused at 4 MiB before a file is made, while the endless body announces none and is stopped
// only after a part of it has arrived. The entry of 600 MiB has just three bytes behind its
// header, so the refusal must come from the size the header states.
std::vector<Fall> faelle() {
  // Keeps the entries and builds the archive only when the case runs.
  const auto archiv_aus = [](std::vector<Eintrag> e) {
    return [e] { return test::archiv_bauen(e); };
  };
  const auto nur_ffmpeg = archiv_aus({{"top/bin/ffmpeg", neues_ffmpeg}});
  // The checksum list is made from these very bytes, so the download passes the checksum and fails
  // only in the unpacking.
  const auto kein_archiv = [] { return std::string("<html>Not Found</html>\n"); };
  // An entry counts only with a folder above `bin`, which is why bin at the top level fails
  // although both tools are in it. The cases that end in the missing-tools message keep the
  // default `rest`: their archives were whole and readable, so the unpacking is still reported.
  return {
      {"both below top/bin", klein, normal, ""},
      {"several MB", gross, normal, "", Rest::geloescht, Laenge::genau, grosses_ffmpeg()},
      {"no length", gross, geliefert(Angebot::Art::ohne_laenge), "", Rest::geloescht, Laenge::keine,
       grosses_ffmpeg()},
      {"gzip-encoded", klein, geliefert(Angebot::Art::mit_laenge, "text/plain"), "",
       Rest::geloescht, Laenge::kodiert},
      {"bin at the top level", archiv_aus(paar_unter("bin/")), normal, fehlt_text},
      {"FFMPEG in capitals",
       archiv_aus({{"top/bin/FFMPEG", neues_ffmpeg}, {"top/bin/ffprobe", neues_ffprobe}}), normal,
       fehlt_text},
      {"two copies of ffmpeg and no ffprobe",
       archiv_aus({{"a/bin/ffmpeg", neues_ffmpeg}, {"b/bin/ffmpeg", neues_ffmpeg}}), normal,
       fehlt_text},
      {"only ffmpeg", nur_ffmpeg, normal, fehlt_text},
      {"only ffmpeg, in English", nur_ffmpeg, normal, "The download was missing ffmpeg or ffprobe.",
       Rest::geloescht, Laenge::genau, neues_ffmpeg, true},
      {"links and devices are never unpacked",
       archiv_aus({{"top/lib/ffmpeg", neues_ffmpeg},
                   {"top/bin/ffmpeg", "top/lib/ffmpeg", Eintrag::Art::harter_verweis},
                   {"top/bin/ffprobe", "/bin/sh", Eintrag::Art::verweis},
                   {"top/dev/bin/ffprobe", "", Eintrag::Art::geraet}}),
       normal, fehlt_text},
      {"names that climb out stay in the target folder",
       archiv_aus({{"../../bin/ffmpeg", neues_ffmpeg}, {"/tmp/bin/ffprobe", neues_ffprobe}}),
       normal, ""},
      {"the archive is not there", klein, archiv_fehlt,
       "Download fehlgeschlagen: The requested URL returned error: 404", Rest::keins},
      {"the archive is not there, in English", klein, archiv_fehlt,
       "Download failed: The requested URL returned error: 404", Rest::keins, Laenge::genau,
       neues_ffmpeg, true},
      {"five redirects", klein,
       [](Ladeserver& s, const std::string& a) { return weiterleitungen(s, 5, a); }, ""},
      {"six redirects", klein,
       [](Ladeserver& s, const std::string& a) { return weiterleitungen(s, 6, a); },
       "Download fehlgeschlagen: Maximum (5) redirects followed", Rest::keins},
      {"a redirect to http", klein,
       [](Ladeserver& s, const std::string& a) {
         // Serves archive and list under /fall/ as usual, so the redirect has a real target and
         // its scheme is the one thing wrong with it.
         anbieten(s, "/fall/", a);
         // The starting folder needs its own valid list, or the download would end there and never
         // reach the redirect.
         s.anbieten("/nach-http/checksums.sha256", {liste_mit(test::sha256(a))});
         s.anbieten(
             "/nach-http/" + std::string(archiv_name),
             {"http://127.0.0.1:" + std::to_string(s.port()) + "/fall/" + std::string(archiv_name),
              Angebot::Art::weiterleitung});
         return "/nach-http/" + std::string(archiv_name);
       },
       "Download fehlgeschlagen: Protocol \"http\" not supported or disabled in libcurl",
       Rest::keins},
      {"the checksum does not match", klein, falsche_summe,
       "Die Prüfsumme des Downloads stimmt nicht: Die Datei ist beschädigt oder nicht die "
       "veröffentlichte.",
       Rest::abgelehnt},
      {"the checksum does not match, in English", klein, falsche_summe,
       "The download’s checksum does not match: the file is damaged or not the published one.",
       Rest::abgelehnt, Laenge::genau, neues_ffmpeg, true},
      {"the list has no line for the archive", klein,
       [](Ladeserver& s, const std::string& a) {
         anbieten(s, "/fall/", a);
         // Both lines come close to the name, one with a longer build name, one with an x in
         // front. They carry the right digest on purpose: a search that took either of them would
         // let the download succeed, and the case would fail.
         s.anbieten("/fall/checksums.sha256",
                    {test::sha256(a) + "  ffmpeg-master-latest-linux64-gpl-shared.tar.xz\n" +
                     test::sha256(a) + "  x" + std::string(archiv_name) + "\n"});
         return "/fall/" + std::string(archiv_name);
       },
       "Die Prüfsummenliste nennt ffmpeg-master-latest-linux64-gpl.tar.xz nicht.", Rest::keins},
      {"the list is not there", klein,
       [](Ladeserver& s, const std::string& a) {
         // Only the archive is offered. The error has to name the list, and no archive file may
         // have been made, which shows that the list comes first.
         s.anbieten("/ohne-liste/" + std::string(archiv_name), {a});
         return "/ohne-liste/" + std::string(archiv_name);
       },
       "Prüfsummenliste nicht geladen: The requested URL returned error: 404", Rest::keins},
      {"the list is too long", klein,
       [](Ladeserver& s, const std::string& a) {
         anbieten(s, "/fall/", a);
         // The valid line stands at the very start, followed by 2 MiB of filler. The list is thus
         // refused for its length and not for lacking the name.
         s.anbieten("/fall/checksums.sha256",
                    {liste_mit(test::sha256(a)) + std::string(2 * mib, '#')});
         return "/fall/" + std::string(archiv_name);
       },
       "Prüfsummenliste nicht geladen: länger als 1 MiB", Rest::keins},
      {"an endless body", [] { return test::zufallsbytes(64 * 1024); },
       geliefert(Angebot::Art::endlos), "Der Download ist größer als 8 MiB.", Rest::teil,
       Laenge::keine, neues_ffmpeg, false, true, 8 * mib},
      {"an endless body, in English", [] { return test::zufallsbytes(64 * 1024); },
       geliefert(Angebot::Art::endlos), "The download is larger than 8 MiB.", Rest::teil,
       Laenge::keine, neues_ffmpeg, true, true, 8 * mib},
      {"a length over the limit", gross, normal, "Der Download ist größer als 4 MiB.", Rest::keins,
       Laenge::genau, neues_ffmpeg, false, true, 4 * mib},
      {"a body that stalls after 1000 bytes", gross, geliefert(Angebot::Art::stockt),
       "Download abgebrochen: der Server schickte weniger als 64 KiB in 1 s", Rest::teil,
       Laenge::genau, neues_ffmpeg, false, true, groesstes_archiv, nach_einer_sekunde},
      {"a body that stalls after 1000 bytes, in English", gross, geliefert(Angebot::Art::stockt),
       "Download interrupted: the server sent less than 64 KiB in 1 s", Rest::teil, Laenge::genau,
       neues_ffmpeg, true, true, groesstes_archiv, nach_einer_sekunde},
      {"a body cut off mid-stream", gross, geliefert(Angebot::Art::abgeschnitten),
       "Download abgebrochen: …", Rest::teil},
      {"a body cut off mid-stream, in English", gross, geliefert(Angebot::Art::abgeschnitten),
       "Download interrupted: …", Rest::teil, Laenge::genau, neues_ffmpeg, true},
      {"not an archive", kein_archiv, normal, "Archiv kaputt: …", Rest::unbrauchbar},
      {"not an archive, in English", kein_archiv, normal, "Broken archive: …", Rest::unbrauchbar,
       Laenge::genau, neues_ffmpeg, true},
      {"an archive that ends early",
       [] { return test::xz_packen(test::tar_kopf("top/bin/ffmpeg", 3000) + "abc"); }, normal,
       "Archiv kaputt: …", Rest::unbrauchbar},
      {"an entry over the size limit",
       [] { return test::xz_packen(test::tar_kopf("top/bin/ffmpeg", 600 * mib) + "abc"); }, normal,
       "top/bin/ffmpeg im Download ist größer als 512 MiB.", Rest::unbrauchbar},
      {"a server the system does not trust", klein, normal,
       "Prüfsummenliste nicht geladen: SSL certificate problem: …", Rest::keins, Laenge::genau,
       neues_ffmpeg, false, false},
  };
}

// Picks the progress events out of all the events the shell has recorded, in their order. It is
// also called while a download is still running, to see whether it has begun to report.
std::vector<Json> ladestaende(test::Huellendouble& huelle) {
  std::vector<Json> staende;
  for (const auto& [name, nutzlast] : huelle.ereignisse())
    if (name == "laden") staende.push_back(Json::parse(nutzlast));
  return staende;
}

// Reports only after more than 2 MiB more, each piece at most 1 MiB; once "packt aus" when the
// archive is complete; `gesamt` as the server announced it.
void ladestaende_pruefen(const std::vector<Json>& staende, const Fall& f, std::uint64_t groesse) {
  // The unpacking is announced on success and also when it fails or the tools turn out to be
  // missing. An archive with a wrong checksum was complete too, but must never reach this step.
  const bool ausgepackt =
      f.fehler.empty() || f.rest == Rest::geloescht || f.rest == Rest::unbrauchbar;
  if (ausgepackt) {
    ASSERT_FALSE(staende.empty());
  }
  // The byte count of the last report, from which the distance to the next is measured.
  std::uint64_t gemeldet = 0;
  for (std::size_t i = 0; i < staende.size(); ++i) {
    const Json& s = staende[i];
    const auto bytes = s["bytes"].get<std::uint64_t>();
    const auto gesamt = s["gesamt"].get<std::uint64_t>();
    switch (f.laenge) {
      case Laenge::genau:
        // An exact length is the size of the archive as served, even when the transfer breaks off
        // early.
        EXPECT_EQ(gesamt, groesse);
        break;
      case Laenge::keine:
        // Zero stands for a length the server did not announce.
        EXPECT_EQ(gesamt, 0u);
        break;
      case Laenge::kodiert:  // the gzip body's length, not the archive's
        // Here `bytes` and `gesamt` count different things: the first the decoded archive, the
        // second the compressed body on the wire. They need not meet at the end.
        EXPECT_NE(gesamt, groesse);
        EXPECT_GT(gesamt, 0u);
        break;
    }
    // Only the last report may announce the unpacking. At most 2 MiB can lie between it and the
    // report before, since more would have caused another one on the way.
    if (ausgepackt && i + 1 == staende.size()) {
      EXPECT_EQ(s["schritt"], "packt aus");
      EXPECT_EQ(bytes, groesse);
      EXPECT_LE(bytes - gemeldet, 2 * mib);
      continue;
    }
    EXPECT_EQ(s["schritt"], "lädt");
    // Exactly 2 MiB since the last report is not enough; the piece that crosses the line adds at
    // most 1 MiB, which gives the upper bound of 3 MiB.
    EXPECT_GT(bytes - gemeldet, 2 * mib);
    EXPECT_LE(bytes - gemeldet, 3 * mib);
    gemeldet = bytes;
  }
  if (f.ffmpeg == grosses_ffmpeg()) {
    // With steps of at most 3 MiB, 7 MiB give at least two reports on the way, for example at 3
    // and 6 MiB, and then the one for the unpacking.
    EXPECT_GE(staende.size(), 3u) << "7 MiB give reports";
  }
}

// Uses lstat, so a link is not followed: on Linux it would show its own mode, 0777, and fail the
// comparison with 0755. If the file is missing, the zeroed struct gives 0.
mode_t rechte(const fs::path& pfad) {
  struct stat info {};
  EXPECT_EQ(::lstat(pfad.c_str(), &info), 0) << pfad;
  return info.st_mode & 07777;
}

class FfmpegLaden : public ::testing::Test {
 protected:
  // The language is one setting for the whole process. Without this reset, an English case would
  // change the texts that later tests expect.
  void TearDown() override { englisch_setzen(false); }
};

// Every case starts with a working pair in the target folder.
void fall_pruefen(const Fall& f) {
  // Each case has its own folder, server and shell, so nothing a case leaves behind can reach the
  // next. A failed ASSERT leaves only this function, and the loop goes on with the following case.
  test::Ordner o;
  // Moves the program's data folder into the temporary one, so that the test never touches the
  // user's own tools.
  test::Umgebungswert daten("XDG_DATA_HOME", (o / "daten").string());
  const fs::path arbeitsordner = o / "daten" / "de.talvorinsketmarude.zarvik";
  const fs::path bin = arbeitsordner / "ffmpeg" / "bin";
  pruefung::skript_schreiben(bin / "ffmpeg", altes_ffmpeg);
  pruefung::skript_schreiben(bin / "ffprobe", altes_ffprobe);
  Ladeserver server;
  // Built once and kept: the served body, its checksum and the size expected in the reports must
  // all come from the same bytes.
  const std::string archiv = f.archiv();
  test::Huellendouble huelle;
  // Calling `liefern` also sets up the server's answers, so they are in place before the download
  // can ask. Without a certificate authority here, only the system's own count, and they do not
  // know the test's.
  huelle.app.ladequelle_setzen({server.adresse(f.liefern(server, archiv)),
                                f.vertraut ? std::optional(test::zertifikate().ca) : std::nullopt,
                                f.hoechstens, f.stillstand});
  englisch_setzen(f.englisch);

  const auto e = huelle.rufen("ffmpeg_laden", Json::object());

  // Exactly one answer per call, on success as on failure.
  EXPECT_EQ(e.antworten, 1);
  if (f.fehler.empty()) {
    ASSERT_TRUE(e.rueckgabe.ok()) << e.rueckgabe.fehler();
    EXPECT_EQ(e.rueckgabe.wert(), "null");
    EXPECT_EQ(test::datei_lesen(bin / "ffmpeg"), f.ffmpeg);
    EXPECT_EQ(test::datei_lesen(bin / "ffprobe"), neues_ffprobe);
  } else {
    ASSERT_FALSE(e.rueckgabe.ok());
    // The ellipsis takes three bytes in UTF-8, hence the 3 cut from the end. The rest of such a
    // message comes from a library and is not compared.
    if (f.fehler.ends_with("…")) {
      EXPECT_TRUE(e.rueckgabe.fehler().starts_with(f.fehler.substr(0, f.fehler.size() - 3)))
          << e.rueckgabe.fehler();
    } else {
      EXPECT_EQ(e.rueckgabe.fehler(), f.fehler);
    }
    // A failure at whatever stage must leave both old tools byte for byte as they were, never one
    // old and one new.
    EXPECT_EQ(test::datei_lesen(bin / "ffmpeg"), altes_ffmpeg);
    EXPECT_EQ(test::datei_lesen(bin / "ffprobe"), altes_ffprobe);
  }
  // Checked on both ways out: the new files need their executable bits set, and the old ones must
  // keep theirs.
  EXPECT_EQ(rechte(bin / "ffmpeg"), 0755u);
  EXPECT_EQ(rechte(bin / "ffprobe"), 0755u);
  // Neither the archive nor any other temporary file is left, whatever the way out, and nothing
  // lands beside the target folder.
  EXPECT_EQ(test::ordner_inhalt(bin), (std::vector<std::string>{"ffmpeg", "ffprobe"}));
  EXPECT_EQ(test::ordner_inhalt(o / "daten"),
            std::vector<std::string>{"de.talvorinsketmarude.zarvik"});
  EXPECT_EQ(test::ordner_inhalt(arbeitsordner), std::vector<std::string>{"ffmpeg"});
  EXPECT_EQ(test::ordner_inhalt(arbeitsordner / "ffmpeg"), std::vector<std::string>{"bin"});
  ladestaende_pruefen(ladestaende(huelle), f, archiv.size());
}

TEST_F(FfmpegLaden, EveryCaseLeavesAWorkingPairAndSaysWhy) {
  for (const Fall& f : faelle()) {
    // Adds the case's name to each failure below, as all the cases share the same lines.
    SCOPED_TRACE(f.name);
    fall_pruefen(f);
  }
}

TEST_F(FfmpegLaden, MakesTheTargetFolderAndLeavesTheToolCacheAlone) {
  // Unlike in fall_pruefen, no old pair is put in place, so the download has to create the whole
  // path down to `bin` itself.
  test::Ordner o;
  test::Umgebungswert daten("XDG_DATA_HOME", (o / "daten").string());
  Ladeserver server;
  test::Huellendouble huelle;
  huelle.app.ladequelle_setzen(
      {server.adresse(anbieten(server, "/fall/", klein())), test::zertifikate().ca});
  const auto e = huelle.rufen("ffmpeg_laden", Json::object());
  ASSERT_TRUE(e.rueckgabe.ok()) << e.rueckgabe.fehler();
  const fs::path bin = o / "daten/de.talvorinsketmarude.zarvik/ffmpeg/bin";
  EXPECT_EQ(test::ordner_inhalt(bin), (std::vector<std::string>{"ffmpeg", "ffprobe"}));
  EXPECT_EQ(rechte(bin / "ffmpeg"), 0755u);
  // The tools are found only by the next `umgebung`.
  EXPECT_EQ(huelle.rufen("analysieren", {{"pfad", "/x.mkv"}}).rueckgabe.fehler(),
            "ffmpeg fehlt noch.");
}

TEST_F(FfmpegLaden, AStalledDownloadEndsWhenTheWindowIsDestroyed) {
  // Neither the polling loop nor the join below has a time limit of its own, so a download that
  // ignored the window's end would otherwise hang the run.
  pruefung::Wachhund wachhund(120);
  test::Ordner o;
  test::Umgebungswert daten("XDG_DATA_HOME", (o / "daten").string());
  const fs::path bin = o / "daten/de.talvorinsketmarude.zarvik/ffmpeg/bin";
  pruefung::skript_schreiben(bin / "ffmpeg", altes_ffmpeg);
  pruefung::skript_schreiben(bin / "ffprobe", altes_ffprobe);
  Ladeserver server;
  test::Huellendouble huelle;
  huelle.app.ladequelle_setzen(
      {server.adresse(anbieten(server, "/fall/", gross(), Angebot::Art::haengt)),
       test::zertifikate().ca});
  test::Ergebnisse e;
  // The call returns only with its answer, so it needs a thread of its own while this one destroys
  // the window. `e` belongs to that thread until the join.
  std::thread ruf([&] { e = huelle.rufen("ffmpeg_laden", Json::object()); });
  // Half of the 7 MiB arrive, then the server sends nothing more.
  while (ladestaende(huelle).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The first report has been seen, so the transfer is known to be under way: half of 7 MiB is
  // more than the 2 MiB a report needs, and the end comes in the middle of the body.
  fenster_ereignis(huelle.app, FensterEreignis::zerstoert);
  ruf.join();
  ASSERT_FALSE(e.rueckgabe.ok());
  EXPECT_TRUE(e.rueckgabe.fehler().starts_with("Download abgebrochen: ")) << e.rueckgabe.fehler();
  EXPECT_EQ(test::datei_lesen(bin / "ffmpeg"), altes_ffmpeg);
  EXPECT_EQ(test::datei_lesen(bin / "ffprobe"), altes_ffprobe);
  EXPECT_EQ(test::ordner_inhalt(bin), (std::vector<std::string>{"ffmpeg", "ffprobe"}));
}

TEST_F(FfmpegLaden, EightDownloadsAtOnceEachHaveTheirOwnArchive) {
  pruefung::Wachhund wachhund(240);
  test::Ordner o;
  test::Umgebungswert daten("XDG_DATA_HOME", (o / "daten").string());
  Ladeserver server;
  test::Huellendouble huelle;
  // All eight calls share this one source and the same target folder, so only separate temporary
  // files can keep them from writing into each other's archive.
  huelle.app.ladequelle_setzen(
      {server.adresse(anbieten(server, "/fall/", gross())), test::zertifikate().ca});
  constexpr std::size_t anzahl = 8;
  std::mutex m;
  std::condition_variable cv;
  std::vector<Rueckgabe> antworten;
  // All dispatched before any has answered, as eight clicks in a row would be.
  for (std::size_t i = 0; i < anzahl; ++i) {
    // The answers may come from several threads at once, hence the lock around the list. The
    // closure holds references to locals, which must outlive the last answer.
    Aufruf aufruf{"ffmpeg_laden", Json::object(), Antwort([&](Rueckgabe r) {
                    std::lock_guard sperre(m);
                    antworten.push_back(std::move(r));
                    cv.notify_all();
                  })};
    // True here says only that the call was handed out; how the download went comes later with its
    // answer.
    ASSERT_TRUE(aufruf_verteilen(huelle.app, kommandos(), aufruf));
  }
  {
    std::unique_lock sperre(m);
    // The condition is checked before the first wait, so answers that arrived in the meantime are
    // not missed.
    ASSERT_TRUE(
        cv.wait_for(sperre, std::chrono::seconds(200), [&] { return antworten.size() == anzahl; }));
  }
  // Waits for the background work itself and not just its answers, so no task can still be
  // touching the folder when it is listed.
  huelle.app.hintergrund().abwarten();
  for (const Rueckgabe& r : antworten) {
    ASSERT_TRUE(r.ok()) << r.fehler();
    EXPECT_EQ(r.wert(), "null");
  }
  const fs::path bin = o / "daten/de.talvorinsketmarude.zarvik/ffmpeg/bin";
  // Eight downloads write the same two names; a temporary file left by even one of them would show
  // up as a third entry.
  EXPECT_EQ(test::ordner_inhalt(bin), (std::vector<std::string>{"ffmpeg", "ffprobe"}));
  EXPECT_EQ(test::datei_lesen(bin / "ffmpeg"), grosses_ffmpeg());
  EXPECT_EQ(test::datei_lesen(bin / "ffprobe"), neues_ffprobe);
}

TEST(Download, TheAnnouncedLengthIsReadFromContentLengthAlone) {
  // No value means the line is another header; 0 means it is the right header with a length that
  // cannot be used. The largest 64-bit number is still read, one more overflows and gives 0.
  // Spaces around the number and a plus sign are accepted, a space inside it or a minus is not.
  const std::pair<std::string_view, std::optional<std::uint64_t>> faelle[] = {
      {"Content-Length: 1234\r\n", 1234},
      {"content-length:+5\r\n", 5},
      {"CONTENT-LENGTH:  18446744073709551615 \r\n", 18446744073709551615u},
      {"Content-Length: 18446744073709551616\r\n", 0},
      {"Content-Length: -1\r\n", 0},
      {"Content-Length: 12 34\r\n", 0},
      {"Content-Length:\r\n", 0},
      {"Content-Type: text/plain\r\n", std::nullopt},
      {"X-Content-Length: 5\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\n", std::nullopt},
  };
  for (const auto& [zeile, laenge] : faelle)
    EXPECT_EQ(angekuendigte_laenge(zeile), laenge) << zeile;
}

TEST(Download, TheChecksumLineNamesExactlyTheArchive) {
  const std::string a(64, 'a');
  // The capital at the end checks that the digest comes back in lower case, ready to be compared
  // with a computed one.
  const std::string b = std::string(63, 'b') + "B";
  // Accepted are two spaces or a space and a star before the name, either kind of line end, and a
  // last line without one. Refused are names that merely contain the wanted one, a digest of 63
  // digits and a missing separator.
  const std::pair<std::string, std::optional<std::string>> faelle[] = {
      {a + "  x.tar.xz\n", a},
      {a + " *x.tar.xz\r\n", a},
      {"zzz\n" + b + "  x.tar.xz", std::string(64, 'b')},
      {a + "  x.tar.xz.sig\n" + a + "  shared-x.tar.xz\n", std::nullopt},
      {a.substr(1) + "  x.tar.xz\n", std::nullopt},
      {a + "x.tar.xz\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [liste, summe] : faelle)
    EXPECT_EQ(pruefsumme_suchen(liste, "x.tar.xz"), summe) << liste;
}

TEST(Download, Sha256InPiecesEqualsTheKnownDigest) {
  Sha256 leer;
  EXPECT_EQ(leer.hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 stueckweise;
  // The text "abc" goes in as three pieces, one of them empty: neither the cuts nor the empty
  // piece may change the digest.
  stueckweise.dazu("a");
  stueckweise.dazu("");
  stueckweise.dazu("bc");
  EXPECT_EQ(stueckweise.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Download, AnEntryIsAToolByItsBinFolderAndItsExactName) {
  // The number is the tool's index, 0 for ffmpeg and 1 for ffprobe. `bin` must be a whole folder
  // name with another folder above it, but need not directly hold the file: top/bin/x/ffmpeg
  // counts, top/sbin/ffmpeg does not.
  const std::pair<std::string_view, std::optional<std::size_t>> faelle[] = {
      {"top/bin/ffmpeg", 0},
      {"a/b/bin/ffprobe", 1},
      {"top/bin/x/ffmpeg", 0},
      {"bin/ffmpeg", std::nullopt},
      {"top/bin/FFMPEG", std::nullopt},
      {"top/bin/ffmpeg.exe", std::nullopt},
      {"top/sbin/ffmpeg", std::nullopt},
      {"top/bin/", std::nullopt},
      {"top/ffmpeg", std::nullopt},
  };
  for (const auto& [name, werkzeug] : faelle) EXPECT_EQ(werkzeug_im_archiv(name), werkzeug) << name;
}

// The road a user takes: the page's download through the test host, then a fresh search that
// finds the new pair in the work folder before the one on PATH.
TEST_F(Pruefstandprozess, TheDownloadedPairIsWhatUmgebungFindsFirst) {
  // The archive's tools hand every run to Debian's ffmpeg and ffprobe under a time and a memory
  // limit: copies of the binaries themselves would run the probe without one.
  const fs::path wrapper = o / "wrapper";
  const std::string ffmpeg = test::datei_lesen(pruefung::begrenztes_werkzeug(wrapper, "ffmpeg"));
  const std::string ffprobe =
      test::datei_lesen(pruefung::begrenztes_werkzeug(wrapper, "ffprobe", 60, 1024));
  const std::string top = "ffmpeg-master-latest-linux64-gpl/";
  // The licence and doc/ffmpeg.html stand beside the tools as entries that must not be taken for
  // one of them.
  const std::string archiv = test::archiv_bauen({{top + "LICENSE.txt", "GPL\n"},
                                                 {top + "bin/ffmpeg", ffmpeg},
                                                 {top + "bin/ffprobe", ffprobe},
                                                 {top + "doc/ffmpeg.html", "<html></html>\n"}});
  Ladeserver server;
  const std::string pfad = anbieten(server, "/releases/download/latest/", archiv);
  // The narrow PATH makes the first search predictable: it has to find the system's ffmpeg,
  // against which the downloaded one is told apart later.
  starten(
      {"--ffmpeg-adresse", server.adresse(pfad), "--ffmpeg-ca", test::zertifikate().ca.string()},
      {{"PATH", "/usr/bin:/bin"}});

  // This first search fills the tool cache before the download, so the later calls can show that
  // the download leaves it alone.
  auto r = rufen("umgebung", R"({"neu":false})");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["werkzeug"]["ffmpeg"], "/usr/bin/ffmpeg");

  std::mutex m;
  std::condition_variable cv;
  std::string strom;
  // Reading the event stream blocks until the callback ends it, so it runs beside the test while
  // that starts the download.
  std::thread leser([&] {
    client().Get(("/ereignisse?schluessel=" + schluessel).c_str(),
                 [&](const char* daten, std::size_t n) {
                   std::lock_guard sperre(m);
                   strom.append(daten, n);
                   cv.notify_all();
                   // Returning false ends the request. The whole text so far is searched, not just
                   // the new piece, because the words may be split across two pieces.
                   return strom.find("packt aus") == std::string::npos;
                 });
  });
  {
    // The stream is open once its first comment arrived: no event of the download is missed.
    std::unique_lock sperre(m);
    // Must not be an ASSERT: leaving the test here would destroy a thread that is still joinable,
    // which ends the whole process.
    EXPECT_TRUE(cv.wait_for(sperre, std::chrono::seconds(60), [&] { return !strom.empty(); }));
  }
  // The result is checked only after the join, for the same reason.
  r = rufen("ffmpeg_laden", "{}");
  leser.join();  // at "packt aus", or after the client's read time-out
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->body, "null");
  // Compares the event as it goes over the wire, with the fields in this order. Both numbers equal
  // the archive's size, so the whole body had arrived when the unpacking was announced.
  EXPECT_NE(strom.find("event: laden\ndata: {\"bytes\":" + std::to_string(archiv.size()) +
                       ",\"gesamt\":" + std::to_string(archiv.size()) +
                       ",\"schritt\":\"packt aus\"}\n\n"),
            std::string::npos)
      << strom;

  const fs::path bin = o / "daten/de.talvorinsketmarude.zarvik/ffmpeg/bin";
  // The cache is left as it was; only a fresh search finds the new pair, ahead of PATH.
  r = rufen("umgebung", R"({"neu":false})");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["werkzeug"]["ffmpeg"], "/usr/bin/ffmpeg");
  r = rufen("umgebung", R"({"neu":true})", 120);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const Json werkzeug = Json::parse(r->body)["werkzeug"];
  EXPECT_EQ(werkzeug["ffmpeg"], (bin / "ffmpeg").string());
  EXPECT_EQ(werkzeug["ffprobe"], (bin / "ffprobe").string());
  // A version and a known encoder show that the installed pair was really run, not merely found on
  // disk.
  EXPECT_FALSE(werkzeug["version"].get<std::string>().empty());
  EXPECT_TRUE(werkzeug["kann"]["x264"]);
  ASSERT_EQ(zerstoeren(), 204);
  // Once the window is destroyed the host has to end by itself, with exit code 0.
  EXPECT_EQ(host->warten(), 0);
}

}  // namespace
}  // namespace zarvik

/*
 * Loads the checksum list into memory, streams the archive into a temporary file while hashing it,
 * compares the two digests and only then unpacks the tools and moves them into place. Both
 * transfers run through https_abrufen, which feeds one of the two receivers here: beginnen once,
 * then aufnehmen for each piece. The archive object has to outlive the unpacking, because its
 * destructor deletes the file that is being read.
 */
#include "app/kommandos/ffmpeg_herunterladen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "app/kommandos/auspacken.h"
#include "app/kommandos/https_abruf.h"
#include "app/kommandos/pruefsumme.h"
#include "app/src/anwendung.h"
#include "app/src/ereignisse.h"
#include "kern/plattform/datei.h"
#include "kern/plattform/prozess.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// Reports only after this much more, whatever the pieces' sizes, so the events stay few.
constexpr std::uint64_t meldeabstand = std::uint64_t{2} << 20;
// The real list has a few dozen lines.
constexpr std::size_t groesste_pruefsummenliste = std::size_t{1} << 20;

// Without "?" or "#" the search gives npos, and substr then keeps the whole address.
std::string_view ohne_anhang(std::string_view adresse) {
  return adresse.substr(0, adresse.find_first_of("?#"));
}

// "a/b.tar.xz?x=1" gives "b.tar.xz". Without a slash, npos + 1 wraps to 0 and the whole text is
// the name.
std::string_view dateiname(std::string_view adresse) {
  const std::string_view pfad = ohne_anhang(adresse);
  return pfad.substr(pfad.rfind('/') + 1);
}

// The address of another file in the same folder as `adresse`.
std::string nebenan(std::string_view adresse, std::string_view name) {
  // The query has to go first, since a slash inside it would be taken for the folder's end.
  // "a/b.tar.xz?x=1" with the name "c" becomes "a/c".
  const std::string_view pfad = ohne_anhang(adresse);
  return std::string(pfad.substr(0, pfad.rfind('/') + 1)) + std::string(name);
}

// A stall is reported as a broken-off download even when it came before the body. The receiver's
// own refusal is already a finished text and gets no prefix.
Fehler abruf_fehler(const Abruffehler& f) {
  switch (f.stelle) {
    case Abrufstelle::anfrage:
      return Fehler{text_waehlen(texte::download_fehlgeschlagen) + ": " + f.text};
    case Abrufstelle::koerper:
    case Abrufstelle::stillstand:
      return Fehler{text_waehlen(texte::download_abgebrochen) + ": " + f.text};
    case Abrufstelle::empfaenger:
      break;
  }
  return Fehler{f.text};
}

class Pruefsummenliste final : public Empfaenger {
 public:
  Ergebnis<void> beginnen(std::uint64_t) override { return {}; }
  Ergebnis<void> aufnehmen(std::string_view stueck) override {
    // Tested before appending, so the text never grows past 1 MiB; a list of exactly that size is
    // still accepted. The announced length plays no part here.
    if (text_.size() + stueck.size() > groesste_pruefsummenliste)
      return Fehler{text_waehlen(texte::pruefsummen_zu_lang)};
    text_ += stueck;
    return {};
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The archive file as the body arrives: a file of this download's own, written through, hashed
// on the way, progress reported, refused beyond its limit, and deleted with the object.
class Archivdatei final : public Empfaenger {
 public:
  Archivdatei(Anwendung& app, fs::path ordner, std::uint64_t hoechstens)
      : app_(app), ordner_(std::move(ordner)), hoechstens_(hoechstens) {}
  // Copes with every stage: fd_ is -1 before the file is opened and after schliessen, and pfad_ is
  // empty until a file was created. The error_code overload keeps remove from throwing out of the
  // destructor.
  ~Archivdatei() override {
    if (fd_ >= 0) ::close(fd_);
    std::error_code egal;
    if (!pfad_.empty()) fs::remove(pfad_, egal);
  }
  Archivdatei(const Archivdatei&) = delete;
  Archivdatei& operator=(const Archivdatei&) = delete;

  Ergebnis<void> beginnen(std::uint64_t gesamt) override {
    gesamt_ = gesamt;
    // Refuses by the announced length before a file exists. An unknown length arrives as 0 and
    // passes; the count in aufnehmen then sets the limit.
    if (gesamt > hoechstens_) return zu_gross();
    std::string vorlage = (ordner_ / archivvorlage).string();
    // mkostemps needs the number of characters after the X's: 29 in all with the last "X" at index
    // 21 gives 7, the length of ".tar.xz". The search is case-sensitive, so the "x" in "xz" does
    // not count.
    const int endung = static_cast<int>(archivvorlage.size() - archivvorlage.rfind('X') - 1);
    fd_ = ::mkostemps(vorlage.data(), endung, O_CLOEXEC);
    if (fd_ < 0) return plattform::systemfehler(errno);
    // mkostemps has written the unique name into vorlage. It is stored only on success, so the
    // destructor never removes a file this object did not create.
    pfad_ = vorlage;
    return {};
  }

  Ergebnis<void> aufnehmen(std::string_view stueck) override {
    // bytes_ never exceeds the limit, so the subtraction cannot wrap, while a sum could overflow.
    // With a limit of 100 and 90 written, a piece of 10 is taken and one of 11 refused.
    if (stueck.size() > hoechstens_ - bytes_) return zu_gross();
    if (const int f = plattform::alles_schreiben(fd_, stueck); f != 0)
      return plattform::systemfehler(f);
    summe_.dazu(stueck);
    bytes_ += stueck.size();
    // With pieces of 1 MiB the first report comes at 3 MiB, since exactly 2 MiB is not yet more
    // than the spacing.
    if (bytes_ - gemeldet_ > meldeabstand) {
      melden("lädt");
      gemeldet_ = bytes_;
    }
    return {};
  }

  Ergebnis<void> schliessen() {
    // fd_ becomes -1 before the result is known, so the destructor does not close the descriptor
    // again even after an error. close can still report a write that failed late.
    if (::close(std::exchange(fd_, -1)) != 0) return plattform::systemfehler(errno);
    return {};
  }

  // A report that cannot be sent is dropped and does not end the download.
  void melden(std::string schritt) const {
    static_cast<void>(
        ladestand_senden(app_, ereignis::laden, Ladestand{bytes_, gesamt_, std::move(schritt)}));
  }

  const fs::path& pfad() const { return pfad_; }
  // Ends the hash computation, so it is called once, after the last piece.
  std::string pruefsumme() { return summe_.hex(); }

 private:
  Fehler zu_gross() const {
    return Fehler{
        einsetzen(text_waehlen(texte::download_zu_gross), {ganzzahl_text(hoechstens_ >> 20)})};
  }

  Anwendung& app_;
  fs::path ordner_;
  std::uint64_t hoechstens_;
  fs::path pfad_;
  int fd_ = -1;
  Sha256 summe_;
  std::uint64_t bytes_ = 0;
  std::uint64_t gesamt_ = 0;
  std::uint64_t gemeldet_ = 0;
};

Ergebnis<std::string> erwartete_pruefsumme(const Ladequelle& quelle,
                                           const std::function<bool()>& weiter) {
  Pruefsummenliste liste;
  // A value in the returned optional is the failure; an empty one means the list is complete.
  if (const auto f = https_abrufen(
          {nebenan(quelle.adresse, pruefsummen_name), quelle.ca, weiter, quelle.stillstand}, liste))
    return Fehler{text_waehlen(texte::pruefsummen_nicht_geladen) + ": " + f->text};
  const std::string_view name = dateiname(quelle.adresse);
  auto summe = pruefsumme_suchen(liste.text(), name);
  if (!summe) return Fehler{einsetzen(text_waehlen(texte::pruefsumme_fehlt), {name})};
  return std::move(*summe);
}

}  // namespace

Ergebnis<void> ffmpeg_herunterladen(Anwendung& app, const fs::path& ziel) {
  std::error_code fehler;
  fs::create_directories(ziel, fehler);
  if (fehler) return plattform::systemfehler(fehler.value());

  // Nobody is left to wait for it once the window is gone, and the exit waits for every task.
  const auto griff = app.zustand().laeufe.einmal_anmelden();
  const auto weiter = [&griff] { return !griff->abbruch.load(); };
  const Ladequelle& quelle = app.ladequelle();
  // First the small list: without it the large download would be of no use.
  const auto erwartet = erwartete_pruefsumme(quelle, weiter);
  if (!erwartet) return Fehler{erwartet.fehler()};

  Archivdatei archiv(app, ziel, quelle.hoechstens);
  if (const auto f = https_abrufen({quelle.adresse, quelle.ca, weiter, quelle.stillstand}, archiv))
    return abruf_fehler(*f);
  if (auto geschlossen = archiv.schliessen(); !geschlossen) return geschlossen;
  // Both sides are lower-case hex, so comparing the texts is enough. Nothing from the archive is
  // unpacked before this point.
  if (archiv.pruefsumme() != erwartet.wert()) return Fehler{text_waehlen(texte::pruefsumme_falsch)};

  archiv.melden("packt aus");
  auto paar = werkzeuge_auspacken(archiv.pfad(), ziel);
  if (!paar) return Fehler{paar.fehler()};
  // The first step that touches the installed tools; every earlier return leaves them alone.
  return paar.wert().einsetzen();
}

}  // namespace zarvik

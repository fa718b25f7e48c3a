/*
 * Checks how an output path is built from a source's path and name and the encoding settings:
 * folder, stem, tag, counter and extension. The tests work on real folders, because whether a name
 * is free depends on what exists at the moment zielpfad_finden is called. Files, folders and links
 * are therefore created between calls, and the same call is repeated to see the answer move on. A
 * name counts as taken through its own entry, its partial file or being the source.
 */
#include "kern/zielpfad.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// The path supplies the folder and the name supplies the stem; tests overwrite one of them
// afterwards to tell the two roles apart.
Info quelle_in(const fs::path& pfad) {
  Info info = pruefung::quelle(1920, 1080, 30, 10);
  info.pfad = pfad.string();
  info.name = pfad.filename().string();
  return info;
}

// A failure is recorded with its message and yields an empty path, so the caller's comparison
// fails too instead of reading a missing value. ASSERT_TRUE is not possible in a function that
// returns a value.
fs::path ziel(const Info& info, const Einstellungen& e) {
  auto pfad = zielpfad_finden(info, e);
  EXPECT_TRUE(pfad) << pfad.fehler();
  return pfad ? pfad.wert() : fs::path();
}

void anlegen(const fs::path& pfad) {
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next call looks for it.
  std::ofstream(pfad) << "x";
}

TEST(ZielpfadFinden, NameFromStemAndTag) {
  struct Fall {
    const char* name;
    Codec codec;
    Behaelter behaelter;
    const char* zusatz;
    bool kopieren;
    const char* ergebnis;
  };
  // A blank addition falls back to the Zarvik tag, which names the codec unless the picture is
  // copied. Any other addition replaces the tag, is trimmed of Unicode spaces too, and is joined
  // by one space. Only the last extension is cut, and a leading dot starts none, so ".mov" stays
  // whole. In "x v1.5" the ".5" must survive when the container's extension is added.
  const Fall faelle[] = {
      {"urlaub.mov", Codec::hevc, Behaelter::mp4, "", false, "urlaub (Zarvik HEVC).mp4"},
      {"urlaub.mov", Codec::hevc, Behaelter::mkv, " klein ", false, "urlaub klein.mkv"},
      {"a.b.c.mkv", Codec::h264, Behaelter::mp4, "", false, "a.b.c (Zarvik H.264).mp4"},
      {"clip.final.mov", Codec::av1, Behaelter::mp4, "", false, "clip.final (Zarvik AV1).mp4"},
      {".mov", Codec::av1, Behaelter::mp4, "", false, ".mov (Zarvik AV1).mp4"},
      {"clip", Codec::av1, Behaelter::mkv, "", false, "clip (Zarvik AV1).mkv"},
      {"", Codec::av1, Behaelter::mp4, "", false, "video (Zarvik AV1).mp4"},
      {"x.mp4", Codec::av1, Behaelter::mp4, "  neu  ", false, "x neu.mp4"},
      {"x.mp4", Codec::av1, Behaelter::mp4, "\u00a0\tneu\u3000", false, "x neu.mp4"},
      {"x.mp4", Codec::av1, Behaelter::mp4, "   ", true, "x (Zarvik).mp4"},
      {"x.mp4", Codec::av1, Behaelter::mp4, "x", true, "x x.mp4"},
      {"x.mp4", Codec::av1, Behaelter::mp4, "v1.5", false, "x v1.5.mp4"},
  };
  const fs::path ordner = pruefung::test_ordner();
  for (const Fall& f : faelle) {
    // The file name in the path differs from every name in the table, so a stem taken from the
    // path would show up.
    Info info = quelle_in(ordner / "quelle.mov");
    info.name = f.name;
    Einstellungen e = pruefung::einstellungen(f.codec, Geraet::gpu);
    e.behaelter = f.behaelter;
    e.zusatz = f.zusatz;
    e.bildKopieren = f.kopieren;
    EXPECT_EQ(ziel(info, e), ordner / f.ergebnis) << f.name << " / " << f.zusatz;
  }
}

TEST(ZielpfadFinden, FolderBesideTheSourceUnlessOneIsSet) {
  const fs::path ordner = pruefung::test_ordner();
  const Info info = quelle_in(ordner / "urlaub.mov");
  Einstellungen e = pruefung::einstellungen(Codec::hevc, Geraet::gpu);
  for (const auto& leer : {std::optional<std::string>{}, std::optional<std::string>{""},
                           std::optional<std::string>{" \t "}}) {
    e.ordner = leer;
    EXPECT_EQ(ziel(info, e), ordner / "urlaub (Zarvik HEVC).mp4");
  }
  // A folder that does not exist yet is the caller's to create; nothing is made here.
  e.ordner = (ordner / "neu" / "tief").string();
  EXPECT_EQ(ziel(info, e), ordner / "neu" / "tief" / "urlaub (Zarvik HEVC).mp4");
  EXPECT_FALSE(fs::exists(ordner / "neu"));
  // Only the blankness test trims: a given folder is used as it is.
  e.ordner = " ziel ";
  EXPECT_EQ(ziel(info, e), fs::path(" ziel ") / "urlaub (Zarvik HEVC).mp4");
  // A source without a folder part gives a bare name.
  e.ordner.reset();
  EXPECT_EQ(ziel(quelle_in("urlaub.mov"), e), fs::path("urlaub (Zarvik HEVC).mp4"));
}

TEST(ZielpfadFinden, CountsPastTakenNames) {
  const fs::path ordner = pruefung::test_ordner();
  const Info info = quelle_in(ordner / "a.b.c.mkv");
  Einstellungen e = pruefung::einstellungen(Codec::h264, Geraet::gpu);
  anlegen(ordner / "a.b.c (Zarvik H.264).mp4");
  // Counting starts at 2, as the name without a number is the first. The number goes between tag
  // and extension.
  EXPECT_EQ(ziel(info, e), ordner / "a.b.c (Zarvik H.264) (2).mp4");
  fs::create_directory(ordner / "a.b.c (Zarvik H.264) (2).mp4");  // a folder takes the name too
  EXPECT_EQ(ziel(info, e), ordner / "a.b.c (Zarvik H.264) (3).mp4");
  // Another tag and container make another name, so the count starts afresh.
  e.zusatz = "klein";
  e.behaelter = Behaelter::mkv;
  anlegen(ordner / "a.b.c klein.mkv");
  EXPECT_EQ(ziel(info, e), ordner / "a.b.c klein (2).mkv");
}

TEST(ZielpfadFinden, APartialFileTakesItsName) {
  const fs::path ordner = pruefung::test_ordner();
  const Info info = quelle_in(ordner / "v.mov");
  const Einstellungen e = pruefung::einstellungen(Codec::av1, Geraet::gpu);
  anlegen(ordner / "v (Zarvik AV1).mp4.teil");
  // The finished file does not exist here; the partial one alone blocks the name.
  EXPECT_EQ(ziel(info, e), ordner / "v (Zarvik AV1) (2).mp4");
  // Looked at itself: a dangling link holds the partial name, which ffmpeg would write through.
  fs::create_symlink(ordner / "fehlt", ordner / "v (Zarvik AV1) (2).mp4.teil");
  EXPECT_EQ(ziel(info, e), ordner / "v (Zarvik AV1) (3).mp4");
  // The suffix is appended, not swapped for the extension, so v.mp4 and v.mkv would get different
  // partial files.
  EXPECT_EQ(teilpfad(ordner / "v.mp4"), ordner / "v.mp4.teil");
  EXPECT_EQ(teilpfad(ordner / "v"), ordner / "v.teil");
}

TEST(ZielpfadFinden, NeverTheSourceItself) {
  const fs::path ordner = pruefung::test_ordner();
  const fs::path quelle = ordner / "x (Zarvik AV1).mp4";
  anlegen(quelle);
  Info info = quelle_in(quelle);
  info.name = "x.mp4";  // the settings give the source's own name
  const Einstellungen e = pruefung::einstellungen(Codec::av1, Geraet::gpu);
  EXPECT_EQ(ziel(info, e), ordner / "x (Zarvik AV1) (2).mp4");
  fs::remove(quelle);  // vanished meanwhile: still not overwritten
  // With the file gone, an existence check no longer blocks the name; only the comparison with the
  // source path does.
  EXPECT_EQ(ziel(info, e), ordner / "x (Zarvik AV1) (2).mp4");
  // The same file written with a doubled separator is still the source.
  Info doppelt = info;
  // Plain string comparison would miss this spelling, and the file system cannot match the two
  // either, since the file has been removed.
  doppelt.pfad = ordner.string() + "//x (Zarvik AV1).mp4";
  EXPECT_EQ(ziel(doppelt, e), ordner / "x (Zarvik AV1) (2).mp4");
}

TEST(ZielpfadFinden, DanglingLinkCountsAsFree) {
  const fs::path ordner = pruefung::test_ordner();
  fs::create_symlink(ordner / "fehlt", ordner / "v (Zarvik AV1).mp4");
  // Unlike the partial name, the final name is free when a link leads nowhere.
  EXPECT_EQ(ziel(quelle_in(ordner / "v.mov"), pruefung::einstellungen(Codec::av1, Geraet::gpu)),
            ordner / "v (Zarvik AV1).mp4");
}

TEST(ZielpfadFinden, GivesUpWhenTheFileSystemCallsEveryNameTaken) {
  pruefung::Wachhund wachhund(60);
  // The system sees this folder cut at the NUL: the test folder, which exists, for every name.
  const fs::path ordner = pruefung::test_ordner();
  Info info = quelle_in(ordner / "v.mov");
  // The length is given explicitly because the literal begins with a NUL, at which a C string
  // would end and add nothing.
  info.pfad = ordner.string() + std::string("\0/v.mov", 7);
  const Einstellungen e = pruefung::einstellungen(Codec::av1, Geraet::gpu);
  EXPECT_EQ(zielpfad_finden(info, e).fehler(), "Kein freier Name für die Ausgabedatei gefunden.");
  // A named object lives until the end of the test, so it still applies when the next call builds
  // its message.
  const pruefung::Sprache englisch(true);
  EXPECT_EQ(zielpfad_finden(info, e).fehler(), "No free name found for the output file.");
}

}  // namespace
}  // namespace zarvik

// The prepared dialog answers of automated runs: each dialog takes the next answer in order and
// replies as the real dialog would, one prepared for another kind is refused, a dialog with none
// is left to the real one, and every request is recorded.

#include "app/huelle/dialogvorgaben.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

// Flattens the three outcomes into one string so that a table can compare them: no value means the
// real dialog is to be shown, a success gives its JSON text, and a failure gets "Fehler " in
// front. The empty case has to be tested first, as the other two dereference `r`.
std::string antwort_text(const std::optional<Rueckgabe>& r) {
  if (!r) return "(the real dialog)";
  return r->ok() ? r->wert() : "Fehler " + r->fehler();
}

Dialogvorgabe gelesen(const char* json) {
  return dialogvorgabe_lesen(Json::parse(json));
}

// Every row gets a fresh Dialogvorgaben and asks it twice, the second time to see that nothing is
// left over.
TEST(Dialogvorgaben, EachDialogTakesTheNextAnswerAndRepliesAsTheRealOne) {
  // The two flags are `mehrere` and `ordner`. They decide the form of the reply: a list for
  // several files, a bare string for one file or a folder.
  const Dateiwahl videos{"Videos auswählen", true, false, {{"Videos", {"mp4", "mkv"}}}};
  const Dateiwahl eines{"Eine Datei", false, false, {}};
  const Dateiwahl ordner{"Ordner", false, true, {}};
  const Mitteilung text{"Trotzdem schließen?", "", std::nullopt};
  struct Fall {
    const char* vorgabe;  // null: nothing prepared
    std::function<std::optional<Rueckgabe>(Dialogvorgaben&)> fragen;
    std::string erwartet;
  };
  // Missing or empty `pfade` replies null, as for a dialog closed without a choice. A question
  // without `ok` counts as false, and a plain message replies null. In the two rows that expect an
  // error, the kind prepared differs from the kind asked for; a folder choice is a kind of its
  // own, although it goes through `oeffnen` too.
  const Fall faelle[] = {
      {R"({"dialog":"oeffnen","pfade":["/v/a.mp4","/v/B.MKV"]})",
       [&](Dialogvorgaben& v) { return v.oeffnen(videos); }, R"(["/v/a.mp4","/v/B.MKV"])"},
      {R"({"dialog":"oeffnen","pfade":["/v/a.mp4"]})",
       [&](Dialogvorgaben& v) { return v.oeffnen(eines); }, R"("/v/a.mp4")"},
      {R"({"dialog":"oeffnen","pfade":[]})", [&](Dialogvorgaben& v) { return v.oeffnen(videos); },
       "null"},
      {R"({"dialog":"oeffnen"})", [&](Dialogvorgaben& v) { return v.oeffnen(videos); }, "null"},
      {R"({"dialog":"ordner","pfade":["/aus"]})",
       [&](Dialogvorgaben& v) { return v.oeffnen(ordner); }, R"("/aus")"},
      {R"({"dialog":"frage","ok":true})",
       [&](Dialogvorgaben& v) { return v.mitteilen(text, true); }, "true"},
      {R"({"dialog":"frage","ok":false})",
       [&](Dialogvorgaben& v) { return v.mitteilen(text, true); }, "false"},
      {R"({"dialog":"frage"})", [&](Dialogvorgaben& v) { return v.mitteilen(text, true); },
       "false"},
      {R"({"dialog":"mitteilung"})", [&](Dialogvorgaben& v) { return v.mitteilen(text, false); },
       "null"},
      {R"({"dialog":"frage","ok":true})", [&](Dialogvorgaben& v) { return v.oeffnen(videos); },
       "Fehler the answer prepared is for `frage`, not for `oeffnen`"},
      {R"({"dialog":"oeffnen","pfade":["/aus"]})",
       [&](Dialogvorgaben& v) { return v.oeffnen(ordner); },
       "Fehler the answer prepared is for `oeffnen`, not for `ordner`"},
      {nullptr, [&](Dialogvorgaben& v) { return v.mitteilen(text, true); }, "(the real dialog)"},
  };
  // The second question also covers the refused answers: one of the wrong kind is used up as well
  // and does not wait for a fitting dialog.
  for (const Fall& f : faelle) {
    Dialogvorgaben v;
    if (f.vorgabe != nullptr) v.vorgeben(gelesen(f.vorgabe));
    EXPECT_EQ(antwort_text(f.fragen(v)), f.erwartet) << (f.vorgabe ? f.vorgabe : "(none)");
    // The answer is used up: the next dialog of that kind is the real one.
    EXPECT_EQ(antwort_text(f.fragen(v)), "(the real dialog)");
  }
}

// Three dialogs meet two answers, so the last one falls through to the real dialog and still has
// to appear in the record.
TEST(Dialogvorgaben, AnswersGoInTheOrderPreparedAndEveryRequestIsRecorded) {
  Dialogvorgaben v;
  v.vorgeben(gelesen(R"({"dialog":"oeffnen","pfade":["/v/a.mp4"]})"));
  v.vorgeben(gelesen(R"({"dialog":"frage","ok":true})"));
  EXPECT_EQ(antwort_text(v.oeffnen(Dateiwahl{
                "Videos auswählen", true, false, {{"Videos", {"mp4", "MKV"}}, {"Alle", {"*"}}}})),
            R"(["/v/a.mp4"])");
  EXPECT_EQ(
      antwort_text(v.mitteilen(Mitteilung{"Schließen?", "Zarvik", Mitteilungsart::warnung}, true)),
      "true");
  EXPECT_EQ(antwort_text(v.mitteilen(Mitteilung{"Fertig.", "", std::nullopt}, false)),
            "(the real dialog)");
  // Compared as parsed JSON, so the spacing of the record does not matter. The endings keep the
  // case they were given in, a message without a kind has `art` null, and `vorgegeben` is false
  // where no answer was prepared.
  EXPECT_EQ(Json::parse(v.protokoll()), Json::parse(R"([
      {"dialog":"oeffnen","titel":"Videos auswählen","mehrere":true,
       "filter":[{"name":"Videos","endungen":["mp4","MKV"]},{"name":"Alle","endungen":["*"]}],
       "text":"","art":null,"vorgegeben":true},
      {"dialog":"frage","titel":"Zarvik","mehrere":false,"filter":[],"text":"Schließen?",
       "art":"warnung","vorgegeben":true},
      {"dialog":"mitteilung","titel":"","mehrere":false,"filter":[],"text":"Fertig.","art":null,
       "vorgegeben":false}])"));
}

// The message has to name the command `dialog.vorgeben` as well as the part at fault. For an
// unknown dialog that part is the value itself, `speichern`.
TEST(Dialogvorgaben, MalformedPreparationsAreRefusedWithTheParameterNamed) {
  struct Fall {
    const char* json;
    const char* teil;
  };
  for (const Fall& f : {Fall{R"({})", "`dialog`"}, Fall{R"({"dialog":"speichern"})", "speichern"},
                        Fall{R"({"dialog":"oeffnen","pfade":"/a"})", "`pfade`"},
                        Fall{R"({"dialog":"frage","ok":"ja"})", "`ok`"}}) {
    try {
      static_cast<void>(gelesen(f.json));
      // Reached when nothing was thrown. It records the failure without ending the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << f.json;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(f.teil), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("dialog.vorgeben"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zarvik

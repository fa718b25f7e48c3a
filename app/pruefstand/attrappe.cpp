/*
 * Plays the shell's services for tests: a call is matched against the known names, recorded,
 * checked and then answered from a queue or with a fixed reply. The queue, the record and the
 * close flag share one mutex, since server requests can reach this object from several threads.
 */
#include "app/pruefstand/attrappe.h"

#include <algorithm>

#include "app/dienste/huellendienste.h"
#include "app/dienste/verweis.h"
#include "app/kommandos/antwort_json.h"

namespace zarvik {

namespace {

bool ist_fehler(const std::optional<Json>& antwort) {
  // `contains` has to come before the index, because indexing a const Json with a missing key is
  // undefined.
  return antwort && antwort->is_object() && antwort->contains("fehler") &&
         (*antwort)["fehler"].is_string();
}

}  // namespace

std::optional<Rueckgabe> Attrappe::rufen(const std::string& name, const Json& parameter) {
  if (std::find(huellendienste.begin(), huellendienste.end(), name) == huellendienste.end())
    return std::nullopt;
  {
    // Recorded before the parameters are checked, so rejected calls show up too. The lock ends
    // with this block because `naechste_antwort` takes the same non-recursive mutex.
    std::lock_guard sperre(mutex_);
    if (!aufrufe_.empty()) aufrufe_ += ',';
    aufrufe_ += "{\"name\":" + Json(name).dump() + ",\"args\":" + parameter.dump() + "}";
  }
  if (auto geprueft = dienst_parameter_pruefen(name, parameter); !geprueft)
    return Fehler{geprueft.fehler()};
  const bool mit_antwort = name == dienst::dialog_oeffnen || name == dienst::dialog_frage ||
                           name == dienst::im_ordner_zeigen;
  // Taken only after the parameters have passed, so a rejected call leaves the queue as it was.
  const std::optional<Json> antwort = mit_antwort ? naechste_antwort() : std::nullopt;
  if (ist_fehler(antwort)) return Fehler{(*antwort)["fehler"].get<std::string>()};
  if (name == dienst::dialog_oeffnen) return antwort ? antwort->dump() : antwort_json_null();
  // Only the boolean compares equal to true, so a queued number 1 or a text answers false.
  if (name == dienst::dialog_frage)
    return std::string(antwort && *antwort == true ? "true" : "false");
  if (name == dienst::verweis_oeffnen) {
    if (auto geprueft = verweis_pruefen(adresse_lesen(parameter)); !geprueft)
      return Fehler{geprueft.fehler()};
  }
  if (name == dienst::schliessen_abfangen) {
    const bool an = schalter_lesen(name, parameter);
    std::lock_guard sperre(mutex_);
    abgefangen_ = an;
  }
  return antwort_json_null();
}

void Attrappe::antworten_einreihen(const Json& antworten) {
  std::lock_guard sperre(mutex_);
  for (const Json& antwort : antworten) antworten_.push_back(antwort);
}

std::string Attrappe::aufrufe_json() const {
  std::lock_guard sperre(mutex_);
  return "[" + aufrufe_ + "]";
}

bool Attrappe::schliessen_abgefangen() const {
  std::lock_guard sperre(mutex_);
  return abgefangen_;
}

std::optional<Json> Attrappe::naechste_antwort() {
  std::lock_guard sperre(mutex_);
  if (antworten_.empty()) return std::nullopt;
  Json antwort = std::move(antworten_.front());
  antworten_.pop_front();
  return antwort;
}

}  // namespace zarvik

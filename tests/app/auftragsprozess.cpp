/*
 * Runs the test host as a process of its own and lets job tests call it over HTTP and look at the
 * ffmpeg runs it starts. host_starten comes first, since the calls and the event reader need the
 * running host. Each ffmpeg run leaves a file named by its process id in `laeufe`; werkzeuglaeufe
 * turns these into argument lists, and angehaltener_lauf polls them until one belongs to a stopped
 * process.
 */
#include "auftragsprozess.h"

#include <chrono>

#include "hilfen.h"
#include "kern/text.h"

namespace zarvik::test {

namespace fs = std::filesystem;

namespace {

bool angehalten(pid_t pid) {
  const std::string stat = datei_lesen("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the process name, as in `4711 (ffmpeg) T 1`. The name may itself contain
  // spaces or brackets, so the search is for the last `)`.
  const std::size_t klammer = stat.rfind(')');
  return klammer != std::string::npos && stat.substr(klammer + 2, 1) == "T";
}

}  // namespace

std::string Auftragsprozess::notieren() const {
  return argumente_notieren("'" + laeufe.string() + "/'$$");
}

void Auftragsprozess::host_starten() {
  fs::create_directories(laeufe);
  pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024);
  // If the start fails, the function returns here and no reader is created for a host that isn't
  // there.
  ASSERT_NO_FATAL_FAILURE(starten({}, {{"PATH", bin.string() + ":/usr/bin:/bin"}}));
  ereignisse = std::make_unique<Ereignisleser>(port, schluessel);
}

void Auftragsprozess::TearDown() {
  host.reset();
  ereignisse.reset();
}

httplib::Result Auftragsprozess::rufen(const std::string& name, const Json& argumente) const {
  return Pruefstandprozess::rufen(name, argumente.dump(), 300);
}

Json Auftragsprozess::antwort(const std::string& name, const Json& argumente) const {
  const auto r = rufen(name, argumente);
  EXPECT_TRUE(r && r->status == 200) << name << ": " << (r ? r->body : "(no answer)");
  return r && r->status == 200 ? Json::parse(r->body) : Json();
}

std::string Auftragsprozess::fehler(const std::string& name, const Json& argumente) const {
  const auto r = rufen(name, argumente);
  EXPECT_TRUE(r && r->status == 422) << name << ": " << (r ? r->body : "(no answer)");
  // The body is returned whatever the status, so a failed expectation still leaves the caller the
  // text.
  return r ? r->body : "";
}

std::future<httplib::Result> Auftragsprozess::im_hintergrund(const std::string& name,
                                                             const Json& argumente) {
  // The lambda copies its arguments but uses `this`, so the fixture must outlive the call. The
  // future's destructor waits for the call to end, so dropping the result makes this blocking.
  return std::async(std::launch::async, [this, name, argumente] { return rufen(name, argumente); });
}

Json Auftragsprozess::info_von(pruefung::Fixtur f) {
  antwort("umgebung", {{"neu", false}});
  return antwort("analysieren", {{"pfad", pruefung::fixtur(f).string()}});
}

std::vector<Werkzeuglauf> Auftragsprozess::werkzeuglaeufe(
    const std::function<bool(const Werkzeuglauf&)>& passt) const {
  std::vector<Werkzeuglauf> liste;
  for (const auto& datei : fs::directory_iterator(laeufe)) {
    // std::stoi would read `4711.neu` as 4711 as well, so these files have to be left out before
    // the name is taken for a process id.
    if (datei.path().extension() == ".neu") continue;
    const std::string argumente = datei_lesen(datei);
    Werkzeuglauf lauf{std::stoi(datei.path().filename()), {}};
    for (const std::string_view zeile : zeilen(argumente)) lauf.argv.emplace_back(zeile);
    if (passt(lauf)) liste.push_back(std::move(lauf));
  }
  return liste;
}

std::optional<Werkzeuglauf> Auftragsprozess::angehaltener_lauf(
    const std::function<bool(const Werkzeuglauf&)>& passt) const {
  // 600 rounds with 50 ms pauses give a run at least 30 seconds to appear and stop.
  for (int versuch = 0; versuch < 600; ++versuch) {
    for (const Werkzeuglauf& lauf : werkzeuglaeufe(passt))
      if (angehalten(lauf.pid)) return lauf;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

}  // namespace zarvik::test

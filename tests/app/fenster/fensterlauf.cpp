#include "fensterlauf.h"

#include <chrono>
#include <thread>

namespace zarvik::test {

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> mit_eigenen(std::map<std::string, std::string> umgebung,
                                               const fs::path& daten, int inspektor) {
  umgebung["XDG_DATA_HOME"] = daten.string();
  umgebung["ZARVIK_AUTOMATISIERUNG"] = "1";
  umgebung["WEBKIT_INSPECTOR_SERVER"] = "127.0.0.1:" + std::to_string(inspektor);
  return umgebung;
}

}  // namespace

Fensterlauf::Fensterlauf(const fs::path& daten, const std::vector<std::string>& argumente,
                         std::map<std::string, std::string> umgebung)
    : inspektor_(freier_port()),
      treiberport_(freier_port()),
      zarvik_(programm("zarvik"), argumente, mit_eigenen(std::move(umgebung), daten, inspektor_)),
      treiber_("/usr/bin/WebKitWebDriver", {"--port=" + std::to_string(treiberport_),
                                            "--target=127.0.0.1:" + std::to_string(inspektor_)}) {}

bool Fensterlauf::verbinden() {
  const Json anfrage = {
      {"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", Json::object()}}}}}};
  for (int versuch = 0; versuch < 600; ++versuch) {
    if (auto r = treiber().Post("/session", anfrage.dump(), "application/json");
        r && r->status == 200) {
      sitzung_ = Json::parse(r->body)["value"]["sessionId"];
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

Json Fensterlauf::ausfuehren(const std::string& skript, bool asynchron) {
  const Json anfrage = {{"script", skript}, {"args", Json::array()}};
  const std::string pfad =
      "/session/" + sitzung_ + (asynchron ? "/execute/async" : "/execute/sync");
  auto r = treiber().Post(pfad.c_str(), anfrage.dump(), "application/json");
  if (!r) return Json("(no answer from the driver)");
  return Json::parse(r->body)["value"];
}

bool Fensterlauf::seite_bereit() {
  return warten_bis("document.body && document.body.dataset.bruecke === 'bereit'");
}

bool Fensterlauf::warten_bis(const std::string& bedingung) {
  for (int versuch = 0; versuch < 300; ++versuch) {
    if (ausfuehren("return Boolean(" + bedingung + ")") == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

int Fensterlauf::schliessen() {
  if (!fenster_schliessen(zarvik_.pid())) return -2;
  return zarvik_.warten();
}

httplib::Client Fensterlauf::treiber() const {
  httplib::Client c("127.0.0.1", treiberport_);
  c.set_read_timeout(60, 0);
  return c;
}

}  // namespace zarvik::test

/*
 * Launches the host as a child process, takes its port and key from the line it prints, and wraps
 * the tests' HTTP calls to it. starten has to run first, since the other methods use the port and
 * schluessel it stores. antwort goes through rufen_json and rufen, which opens a new client for
 * each call.
 */
#include "pruefstandprozess.h"

#include <csignal>

namespace zarvik::test {

void Pruefstandprozess::starten(std::vector<std::string> argumente,
                                std::map<std::string, std::string> umgebung) {
  // The host may close a connection while a client still sends (a refused body): that write
  // must fail in the test, not end the whole test process and leave the host running.
  std::signal(SIGPIPE, SIG_IGN);
  // emplace leaves an XDG_DATA_HOME passed in by the caller as it is.
  umgebung.emplace("XDG_DATA_HOME", (o / "daten").string());
  host = std::make_unique<Kind>(programm("zarvik-pruefstand"), argumente, umgebung);
  const auto zeile = host->zeile();
  ASSERT_TRUE(zeile);
  const std::string anfang = "http://127.0.0.1:";
  const auto mitte = zeile->find("/?schluessel=");
  ASSERT_TRUE(zeile->starts_with(anfang) && mitte != std::string::npos) << *zeile;
  port = std::stoi(zeile->substr(anfang.size(), mitte - anfang.size()));
  schluessel = zeile->substr(mitte + 13);
  // stoi stops at the first non-digit and would read "4711x" as 4711; rebuilding the line exposes
  // that.
  EXPECT_EQ(anfang + std::to_string(port) + "/?schluessel=" + schluessel, *zeile);
  EXPECT_EQ(schluessel.size(), 64u);
  EXPECT_EQ(schluessel.find_first_not_of("0123456789abcdef"), std::string::npos);
}

httplib::Client Pruefstandprozess::client(int sekunden) const {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(sekunden, 0);
  return c;
}

httplib::Headers Pruefstandprozess::mit_schluessel() const {
  return {{"Authorization", "Bearer " + schluessel}};
}

httplib::Result Pruefstandprozess::rufen(const std::string& name, const std::string& koerper,
                                         int sekunden) const {
  return client(sekunden).Post(("/rufe/" + name).c_str(), mit_schluessel(), koerper,
                               "application/json");
}

httplib::Result Pruefstandprozess::rufen_json(const std::string& name,
                                              const Json& argumente) const {
  return rufen(name, argumente.dump(), 300);
}

Json Pruefstandprozess::antwort(const std::string& name, const Json& argumente) const {
  const auto r = rufen_json(name, argumente);
  EXPECT_TRUE(r && r->status == 200) << name << ": " << (r ? r->body : "(no answer)");
  // A failed EXPECT_TRUE does not return, so the status is tested again to keep an error body away
  // from the parser.
  return r && r->status == 200 ? Json::parse(r->body) : Json();
}

Json Pruefstandprozess::analysiert(const std::filesystem::path& datei) const {
  antwort("umgebung", {{"neu", false}});
  return antwort("analysieren", {{"pfad", datei.string()}});
}

int Pruefstandprozess::zerstoeren() const {
  const auto r =
      client().Post(("/fenster/zerstoert?schluessel=" + schluessel).c_str(), "", "text/plain");
  return r ? r->status : -1;
}

}  // namespace zarvik::test

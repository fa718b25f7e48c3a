// The window's server for local files, in process without a window: only a key holder gets a
// file, however many idle and slow connections others hold, and ranges are answered as HTTP says,
// on a kept-alive connection as on a new one.

#include "app/huelle/dateiserver.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <csignal>

#include "bereichsfaelle.h"
#include "hilfen.h"
#include "steckverbindung.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

class DateiserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < 1000; ++i) inhalt.push_back(static_cast<char>('a' + i % 26));
    test::datei_schreiben(datei, inhalt);
    ASSERT_FALSE(server.ursprung().empty());
    port = std::stoi(server.ursprung().substr(server.ursprung().rfind(':') + 1));
  }

  std::string abfrage(bool mit_schluessel = true) const {
    return "/datei?pfad=" + httplib::detail::encode_query_param(datei.string()) +
           (mit_schluessel ? "&schluessel=" + server.schluessel() : "");
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    return c;
  }

  test::Ordner o;
  test::Umgebungswert daten{"XDG_DATA_HOME", o.pfad().string()};
  fs::path datei = o / "de.talvorinsketmarude.zarvik/vorschau/j1/neu-1.mp4";
  std::string inhalt;
  Dateiserver server;
  int port = 0;
};

TEST_F(DateiserverTest, OnlyAKeyHolderGetsTheFile) {
  auto c = client();
  const auto ohne = c.Get(abfrage(false).c_str());
  ASSERT_TRUE(ohne);
  EXPECT_EQ(ohne->status, 404);
  EXPECT_EQ(ohne->body, "");
  const auto falsch = c.Get((abfrage(false) + "&schluessel=" + std::string(64, '0')).c_str());
  ASSERT_TRUE(falsch);
  EXPECT_EQ(falsch->status, 404);
  const auto anderer_weg = c.Get(("/seite?schluessel=" + server.schluessel()).c_str());
  ASSERT_TRUE(anderer_weg);
  EXPECT_EQ(anderer_weg->status, 404);
  const auto mit = c.Get(abfrage().c_str());
  ASSERT_TRUE(mit);
  EXPECT_EQ(mit->status, 200);
  EXPECT_EQ(mit->body, inhalt);
  EXPECT_EQ(mit->get_header_value("Content-Type"), "video/mp4");
  const auto traeger =
      c.Get(abfrage(false).c_str(), {{"Authorization", "Bearer " + server.schluessel()}});
  ASSERT_TRUE(traeger);
  EXPECT_EQ(traeger->status, 200);
}

TEST_F(DateiserverTest, IdleAndSlowConnectionsOfOthersDelayNoKeyHolder) {
  pruefung::Wachhund wachhund(120);
  const pid_t ich = ::getpid();
  const std::size_t offen_vorher = test::offene_dateien_von(ich);
  const std::size_t faeden_vorher = test::faeden_von(ich);
  test::Belagerung belagerung(port, 40, 40);
  ASSERT_TRUE(belagerung.alle_verbunden());
  // Both ends are in this process: the server has taken every one of them.
  const auto beide_enden = offen_vorher + 2 * belagerung.anzahl();
  for (int i = 0; i < 600 && test::offene_dateien_von(ich) < beide_enden; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GE(test::offene_dateien_von(ich), beide_enden);

  for (int i = 0; i < 3; ++i) {
    const auto r = client().Get(abfrage().c_str());
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, inhalt);
  }
  // Still open and held when the answers came, and no thread was given to any of them.
  EXPECT_EQ(belagerung.beendete(), 0u);
  EXPECT_GE(test::offene_dateien_von(ich), beide_enden);
  EXPECT_LT(test::faeden_von(ich), faeden_vorher + 10);
}

TEST_F(DateiserverTest, RangesAsHttpSaysOnNewAndKeptAliveConnections) {
  for (const bool halten : {false, true}) {
    SCOPED_TRACE(halten ? "kept alive" : "new connections");
    auto c = client();
    c.set_keep_alive(halten);
    test::bereiche_pruefen(
        [&](const httplib::Headers& kopf) { return c.Get(abfrage().c_str(), kopf); }, inhalt);
  }
}

}  // namespace
}  // namespace zarvik

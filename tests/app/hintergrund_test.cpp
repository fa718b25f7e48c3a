// The background pool after a burst of calls: its idle threads end, and a later call still runs.

#include "app/src/hintergrund.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "app/src/zustand.h"
#include "hilfen.h"
#include "huellen_double.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;

// The threads of this process right now.
std::size_t faeden_jetzt() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& faden : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Waits until `bedingung` holds, at most about a minute; whether it did.
template <class Bedingung>
bool bis(Bedingung bedingung) {
  const auto ende = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!bedingung()) {
    if (std::chrono::steady_clock::now() > ende) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(Hintergrund, AfterABurstOfStillFramesTheIdleThreadsEnd) {
  pruefung::Wachhund hund(240);
  test::Ordner o;
  test::Huellendouble huelle;
  Werkzeug w;
  w.ffmpeg = pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 60, 4096);
  huelle.app.zustand().werkzeug.mit([&](std::optional<Werkzeug>& c) { c = w; });
  const std::string video = fixtur(Fixtur::lang).string();
  const std::size_t vorher = faeden_jetzt();

  constexpr int anzahl = 50;
  std::vector<std::shared_ptr<std::promise<Rueckgabe>>> zusagen;
  for (int i = 0; i < anzahl; ++i) {
    auto zusage = std::make_shared<std::promise<Rueckgabe>>();
    zusagen.push_back(zusage);
    Aufruf aufruf{"standbild",
                  {{"pfad", video}, {"sek", 0.4 * i}, {"breite", 64}},
                  Antwort([zusage](Rueckgabe r) { zusage->set_value(std::move(r)); })};
    ASSERT_TRUE(aufruf_verteilen(huelle.app, kommandos(), aufruf));
  }
  for (auto& zusage : zusagen) {
    const Rueckgabe r = zusage->get_future().get();
    EXPECT_TRUE(r.ok()) << r.fehler();
  }
  huelle.app.hintergrund().abwarten();
  // The burst ran side by side, each call on a thread of its own.
  EXPECT_GT(huelle.app.hintergrund().faeden(), 1u);

  EXPECT_TRUE(bis([&] { return huelle.app.hintergrund().faeden() == 0; }))
      << huelle.app.hintergrund().faeden() << " pool threads left";
  EXPECT_TRUE(bis([&] { return faeden_jetzt() <= vorher; }))
      << faeden_jetzt() << " threads, " << vorher << " before the burst";

  // An emptied pool takes the next call as before.
  const Json bild = huelle.antwort("standbild", {{"pfad", video}, {"sek", 1}, {"breite", 64}});
  EXPECT_TRUE(bild.get<std::string>().starts_with("data:image/jpeg;base64,"));
}

TEST(Hintergrund, ATaskQueuedAsAThreadGivesUpStillRuns) {
  // Idle threads that end at once, so that every start races a thread on its way out.
  Hintergrund pool(std::chrono::milliseconds(0));
  std::atomic<int> gelaufen{0};
  for (int runde = 0; runde < 200; ++runde) {
    pool.starten([&gelaufen] { ++gelaufen; });
    if (runde % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pool.abwarten();
  EXPECT_EQ(gelaufen.load(), 200);
}

}  // namespace
}  // namespace zarvik

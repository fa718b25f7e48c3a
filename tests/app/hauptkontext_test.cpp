// Handing work to the main loop's thread: all of it runs there, in each thread's order.

#include "app/src/hauptkontext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zarvik {
namespace {

TEST(Hauptkontext, WorkFromManyThreadsRunsOnTheLoopThreadInEachThreadsOrder) {
  GMainContext* kontext = g_main_context_new();
  GMainLoop* schleife = g_main_loop_new(kontext, FALSE);
  constexpr int faeden_zahl = 4;
  constexpr int je_faden = 500;
  // One list per submitting thread, since order is promised within a thread and not between
  // threads.
  std::vector<std::vector<int>> gesehen(faeden_zahl);  // touched only on the loop thread
  std::atomic<bool> fremder_faden{false};
  std::thread::id schleifenfaden;
  {
    Hauptkontext haupt(kontext);
    std::thread lauf([&] {
      // Set before the loop starts and read by work on this same thread, so it needs no lock.
      schleifenfaden = std::this_thread::get_id();
      g_main_context_push_thread_default(kontext);
      g_main_loop_run(schleife);
      g_main_context_pop_thread_default(kontext);
    });
    std::vector<std::thread> faeden;
    for (int t = 0; t < faeden_zahl; ++t)
      faeden.emplace_back([&, t] {
        for (int i = 0; i < je_faden; ++i)
          haupt.einreihen([&, t, i] {
            if (std::this_thread::get_id() != schleifenfaden) fremder_faden = true;
            gesehen[static_cast<std::size_t>(t)].push_back(i);
          });
      });
    for (auto& f : faeden) f.join();
    // Queued after all four threads have finished, so it stands behind their 2000 items and the
    // loop handles those before it quits.
    haupt.einreihen([&] { g_main_loop_quit(schleife); });
    lauf.join();
  }
  EXPECT_FALSE(fremder_faden);
  for (const auto& folge : gesehen) {
    ASSERT_EQ(folge.size(), static_cast<std::size_t>(je_faden));
    for (int i = 0; i < je_faden; ++i) EXPECT_EQ(folge[static_cast<std::size_t>(i)], i);
  }
  g_main_loop_unref(schleife);
  g_main_context_unref(kontext);
}

TEST(Hauptkontext, WorkLeftWhenItGoesIsDroppedWithoutRunning) {
  GMainContext* kontext = g_main_context_new();
  bool gelaufen = false;
  {
    Hauptkontext haupt(kontext);
    haupt.einreihen([&] { gelaufen = true; });
  }
  // The context was not run while `haupt` lived, so the work was still waiting when it went. This
  // runs whatever is left, without blocking.
  while (g_main_context_iteration(kontext, FALSE)) {
  }
  EXPECT_FALSE(gelaufen);
  g_main_context_unref(kontext);
}

}  // namespace
}  // namespace zarvik

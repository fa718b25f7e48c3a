/*
 * Queues work under a mutex and runs it in batches from a GLib idle source. The first item
 * attaches the source, and later ones only join the queue. `abarbeiten` takes the whole queue and
 * clears `quelle_` under one lock, so work handed in while a batch runs attaches a new source.
 */
#include "app/src/hauptkontext.h"

#include <utility>

namespace zarvik {

Hauptkontext::Hauptkontext(GMainContext* kontext) : kontext_(g_main_context_ref(kontext)) {}

Hauptkontext::~Hauptkontext() {
  // Declared outside the locked block, so the captures of dropped work are destroyed after the
  // mutex is free.
  std::deque<std::function<void()>> verworfen;
  {
    std::lock_guard sperre(mutex_);
    if (quelle_ != nullptr) {
      g_source_destroy(quelle_);
      g_source_unref(quelle_);
      quelle_ = nullptr;
    }
    verworfen.swap(schlange_);
  }
  g_main_context_unref(kontext_);
}

void Hauptkontext::einreihen(std::function<void()> arbeit) {
  std::lock_guard sperre(mutex_);
  schlange_.push_back(std::move(arbeit));
  if (quelle_ != nullptr) return;
  quelle_ = g_idle_source_new();
  // An idle source starts with a lower priority, at which busy default sources could hold the work
  // back.
  g_source_set_priority(quelle_, G_PRIORITY_DEFAULT);
  g_source_set_callback(quelle_, &Hauptkontext::abarbeiten, this, nullptr);
  g_source_attach(quelle_, kontext_);
}

gboolean Hauptkontext::abarbeiten(gpointer selbst) {
  auto& hk = *static_cast<Hauptkontext*>(selbst);
  std::deque<std::function<void()>> jetzt;
  {
    std::lock_guard sperre(hk.mutex_);
    jetzt.swap(hk.schlange_);
    g_source_unref(hk.quelle_);
    hk.quelle_ = nullptr;
  }
  for (auto& arbeit : jetzt) {
    try {
      arbeit();
    } catch (...) {
      // No exception may cross the C loop; the rest of the batch still runs.
    }
  }
  return G_SOURCE_REMOVE;
}

}  // namespace zarvik

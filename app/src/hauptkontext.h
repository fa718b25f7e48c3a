#pragma once
// Hands work to the thread that runs a GLib main context: from any thread, run there one after
// another in the order handed in.

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace zarvik {

class Hauptkontext {
 public:
  explicit Hauptkontext(GMainContext* kontext);
  Hauptkontext(const Hauptkontext&) = delete;
  Hauptkontext& operator=(const Hauptkontext&) = delete;
  // Work that has not run yet is dropped without running. Every thread that hands work in must be
  // done before this.
  ~Hauptkontext();

  void einreihen(std::function<void()> arbeit);

 private:
  static gboolean abarbeiten(gpointer selbst);

  GMainContext* kontext_;
  std::mutex mutex_;
  std::deque<std::function<void()>> schlange_;
  GSource* quelle_ = nullptr;  // attached while work waits
};

}  // namespace zarvik

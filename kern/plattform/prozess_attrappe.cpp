/*
 * Plays a script back as if it were a running child. Each start records its arguments and gives
 * out a child with its own copy of the script, which in turn gives out the pipes. Child and pipes
 * share one kill flag, so a kill from another thread ends a read or a wait that hangs on it.
 */
#include "kern/plattform/prozess_attrappe.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>

namespace zarvik::plattform {

namespace {

// Held through shared pointers, so a pipe stays usable after its child is gone. The flag never
// goes back to false: a wait that begins after the kill returns at once.
struct Geteilt {
  std::mutex sperre;
  std::condition_variable getoetet_cv;
  bool getoetet = false;

  void warten_bis_getoetet() {
    std::unique_lock l(sperre);
    getoetet_cv.wait(l, [this] { return getoetet; });
  }
  bool ist_getoetet() {
    std::lock_guard l(sperre);
    return getoetet;
  }
};

class StueckRohr final : public Rohr {
 public:
  StueckRohr(std::vector<std::string> stuecke, bool haengt, std::shared_ptr<Geteilt> geteilt)
      : stuecke_(std::move(stuecke)), haengt_(haengt), geteilt_(std::move(geteilt)) {}

  std::size_t lesen(char* ziel, std::size_t platz) override {
    // Steps over used-up and empty pieces, since returning 0 for them would mean the end of the
    // output. With "abc", "", "d" and room for 2, the reads give 2, 1, 1, then 0.
    while (naechstes_ < stuecke_.size() && stuecke_[naechstes_].size() == versatz_) {
      ++naechstes_;
      versatz_ = 0;
    }
    if (geteilt_->ist_getoetet()) return 0;
    if (naechstes_ == stuecke_.size()) {
      if (haengt_) geteilt_->warten_bis_getoetet();
      return 0;
    }
    const std::string& stueck = stuecke_[naechstes_];
    const std::size_t n = std::min(platz, stueck.size() - versatz_);
    std::memcpy(ziel, stueck.data() + versatz_, n);
    versatz_ += n;
    return n;
  }

 private:
  std::vector<std::string> stuecke_;
  std::size_t naechstes_ = 0, versatz_ = 0;
  bool haengt_;
  std::shared_ptr<Geteilt> geteilt_;
};

class AttrappenKind final : public Kind {
 public:
  AttrappenKind(const Drehbuch& d, std::function<void()> beim_warten)
      : drehbuch_(d), beim_warten_(std::move(beim_warten)) {}

  std::unique_ptr<Rohr> aus_nehmen() override { return nehmen(aus_genommen_, drehbuch_.aus); }
  std::unique_ptr<Rohr> fehler_nehmen() override {
    return nehmen(fehler_genommen_, drehbuch_.fehler);
  }

  void toeten() override {
    std::lock_guard l(geteilt_->sperre);
    geteilt_->getoetet = true;
    geteilt_->getoetet_cv.notify_all();
  }

  Ergebnis<Ende> warten() override {
    // Runs before the flag is read, so a hook that kills the child turns the scripted exit code
    // into SIGKILL.
    if (beim_warten_) beim_warten_();
    if (drehbuch_.prozess_haengt) geteilt_->warten_bis_getoetet();
    if (geteilt_->ist_getoetet()) return Ende{0, SIGKILL};
    return Ende{drehbuch_.code, 0};
  }

 private:
  std::unique_ptr<Rohr> nehmen(bool& genommen, const std::vector<std::string>& stuecke) {
    if (genommen) return nullptr;
    genommen = true;
    return std::make_unique<StueckRohr>(stuecke, drehbuch_.rohre_haengen, geteilt_);
  }

  Drehbuch drehbuch_;
  std::function<void()> beim_warten_;
  std::shared_ptr<Geteilt> geteilt_ = std::make_shared<Geteilt>();
  bool aus_genommen_ = false, fehler_genommen_ = false;
};

}  // namespace

Ergebnis<std::unique_ptr<Kind>> AttrappenStarter::starten(const Startangaben& angaben) {
  {
    // The lock ends before the hook runs, so the hook may call `starts()` or `angaben()`. A start
    // that fails is recorded too.
    std::lock_guard l(sperre_);
    angaben_.push_back(angaben);
  }
  if (beim_start) beim_start();
  if (startfehler) return Fehler{*startfehler};
  return std::unique_ptr<Kind>(std::make_unique<AttrappenKind>(drehbuch_, beim_warten));
}

std::size_t AttrappenStarter::starts() const {
  std::lock_guard l(sperre_);
  return angaben_.size();
}

std::vector<Startangaben> AttrappenStarter::angaben() const {
  std::lock_guard l(sperre_);
  return angaben_;
}

}  // namespace zarvik::plattform

#pragma once
// Keeping the machine from sleeping while long work runs (the encode, the quality search, the
// preview). The display may still turn off.

#include <cstddef>
#include <functional>
#include <mutex>

namespace zarvik::plattform {

class Wachhalter {
 public:
  virtual ~Wachhalter() = default;
  virtual void halten() = 0;     // one more job wants the machine awake
  virtual void loslassen() = 0;  // one of them is done
};

// Counts the jobs and holds one sleep lock while the count is above zero, so that one job's
// end does not release the lock that another still needs.
class ZaehlenderWachhalter final : public Wachhalter {
 public:
  // `sperre_nehmen` takes the system's sleep lock and gives the descriptor that holds it until
  // it is closed, or -1 when there is none to take.
  explicit ZaehlenderWachhalter(std::function<int()> sperre_nehmen)
      : sperre_nehmen_(std::move(sperre_nehmen)) {}
  ~ZaehlenderWachhalter() override;
  ZaehlenderWachhalter(const ZaehlenderWachhalter&) = delete;
  ZaehlenderWachhalter& operator=(const ZaehlenderWachhalter&) = delete;

  void halten() override;
  void loslassen() override;

 private:
  std::function<int()> sperre_nehmen_;
  std::mutex sperre_;
  std::size_t jobs_ = 0;
  int fd_ = -1;
};

// logind's inhibitor "sleep:idle" in block mode over the system bus; -1 without a bus or logind.
int logind_sperre_nehmen();

// The machine's one keep-awake counter over logind. It is process-wide state by nature: the
// jobs that share it run on different pool threads and know nothing of each other.
Wachhalter& system_wachhalter();

// Holds the machine awake for one scope, released on every way out.
class WachBleiben {
 public:
  explicit WachBleiben(Wachhalter& halter) : halter_(halter) { halter_.halten(); }
  ~WachBleiben() { halter_.loslassen(); }
  WachBleiben(const WachBleiben&) = delete;
  WachBleiben& operator=(const WachBleiben&) = delete;

 private:
  Wachhalter& halter_;
};

}  // namespace zarvik::plattform

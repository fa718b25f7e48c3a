#pragma once
// The test host's event stream, read on a thread of its own from before the first call.

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kern/lesen.h"

namespace zarvik::test {

class Ereignisleser {
 public:
  Ereignisleser(int port, const std::string& schluessel);
  ~Ereignisleser();
  Ereignisleser(const Ereignisleser&) = delete;
  Ereignisleser& operator=(const Ereignisleser&) = delete;

  // The payload of every event `name` of the job so far, in order.
  std::vector<Json> nutzlasten(const std::string& name, const std::string& id);
  // Waits up to 60 s until the job's payloads of `name` satisfy `bedingung`.
  bool warten_bis(const std::string& name, const std::string& id,
                  const std::function<bool(const std::vector<Json>&)>& bedingung);

  // Waits up to 30 s until the raw stream holds `teil`; the whole stream so far.
  std::string warten_auf(const std::string& teil);

  // The `f` of every event `name` ({id, f}: "fortschritt", "vorschau", "tonmessung") of the job
  // so far, in order.
  std::vector<Json> fortschritte(const std::string& name, const std::string& id);
  // Waits until a block of the job reports a share strictly between 0 and 1: ffmpeg is at work.
  bool mittendrin(const std::string& name, const std::string& id);

 private:
  std::vector<Json> nutzlasten_von(const std::string& name, const std::string& id) const;

  httplib::Client client_;
  std::mutex m_;
  std::condition_variable cv_;
  std::string roh_;
  bool aus_ = false;
  bool zu_ = false;
  std::thread faden_;
};

}  // namespace zarvik::test

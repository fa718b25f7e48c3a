#pragma once
// The test host's events as Server-Sent Events: every event goes to every connected stream, in the
// order emitted.

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace zarvik {

// "event: NAME" and one "data: " line per line of the payload, then a blank line.
std::string ereignis_block(const std::string& name, const std::string& nutzlast);

class Ereignisstrom {
 public:
  // One connected stream: the blocks emitted since it connected and not yet sent.
  class Abo;

  void senden(const std::string& name, const std::string& nutzlast);

  std::shared_ptr<Abo> abonnieren();
  void abbestellen(const std::shared_ptr<Abo>& abo);

  // The next blocks for this stream; a comment line when nothing came for a while (it keeps the
  // connection checked); empty once the stream has been closed and everything is sent.
  std::string warten(Abo& abo);

  // Ends every stream; new ones end at once.
  void schliessen();

 private:
  std::mutex mutex_;
  std::condition_variable neu_;
  std::list<std::shared_ptr<Abo>> abos_;
  bool zu_ = false;
};

class Ereignisstrom::Abo {
 private:
  friend class Ereignisstrom;
  std::deque<std::string> bloecke;
};

}  // namespace zarvik

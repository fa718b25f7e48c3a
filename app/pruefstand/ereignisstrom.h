#pragma once
// The test host's events as Server-Sent Events: every event goes to every connected stream, in the
// order emitted. Each event of a name carries that name's running count as its id, and a stream
// begins with the counts so far (an unnamed message): a reply that names the counts at its time
// lets the page wait until it has every event emitted before the reply, as the window's one queue
// orders them.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zarvik {

// "id: ZAEHLER", "event: NAME" and one "data: " line per line of the payload, then a blank line.
std::string ereignis_block(const std::string& name, const std::string& nutzlast,
                           std::uint64_t zaehler);

class Ereignisstrom {
 public:
  // One connected stream: the blocks emitted since it connected and not yet sent.
  class Abo;

  void senden(const std::string& name, const std::string& nutzlast);

  // The count of events sent so far per name, as a JSON object.
  std::string zaehlerstand();

  // A new stream; its first block is the unnamed message with the counts so far.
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
  std::map<std::string, std::uint64_t> zaehler_;
  bool zu_ = false;

  std::string zaehlerstand_gesperrt() const;
};

class Ereignisstrom::Abo {
 private:
  friend class Ereignisstrom;
  std::deque<std::string> bloecke;
};

}  // namespace zarvik

#pragma once
// The test host as a child process with a data folder of its own, called over real HTTP.

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hilfen.h"

namespace zarvik::test {

class Pruefstandprozess : public ::testing::Test {
 protected:
  Ordner o;
  std::unique_ptr<Kind> host;
  std::string schluessel;
  int port = 0;

  // Starts the host with its data below `o` and reads the port and the key from the address
  // line it prints; `umgebung` as for Kind.
  void starten(std::vector<std::string> argumente = {},
               std::map<std::string, std::string> umgebung = {});

  // A client that waits up to `sekunden` for an answer.
  httplib::Client client(int sekunden = 60) const;
  httplib::Headers mit_schluessel() const;
  // POST /rufe/NAME with the key in the header.
  httplib::Result rufen(const std::string& name, const std::string& koerper,
                        int sekunden = 60) const;
  // POST /rufe/NAME with JSON arguments, waiting up to 300 s.
  httplib::Result rufen_json(const std::string& name, const Json& argumente) const;
  // The reply of a call that must succeed; null (and a failed expectation) otherwise.
  Json antwort(const std::string& name, const Json& argumente) const;
  // The file as analysieren describes it, once umgebung has found the tools.
  Json analysiert(const std::filesystem::path& datei) const;
  // POST /fenster/zerstoert: its status, or -1 without an answer.
  int zerstoeren() const;
};

}  // namespace zarvik::test

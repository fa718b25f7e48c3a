#pragma once
// An in-process stand-in for the shell: hands calls to the command handler as the window does,
// waits for their one answer and records every event.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/kommandos/tabelle.h"
#include "app/src/anwendung.h"
#include "app/src/verteilen.h"

namespace zarvik::test {

struct Ergebnisse {
  bool bekannt = true;
  int antworten = 0;  // how often the call was answered
  Rueckgabe rueckgabe = Fehler{"(no answer)"};
};

class Huellendouble {
 public:
  explicit Huellendouble(std::vector<std::string> argumente = {"zarvik"},
                         std::span<const Kommando> tabelle = kommandos())
      : tabelle_(tabelle),
        app(std::move(argumente), [this](const std::string& name, const std::string& nutzlast) {
          std::lock_guard sperre(mutex_);
          ereignisse_.emplace_back(name, nutzlast);
        }) {}

  // Dispatches and waits for the answer; counts every answer the call gets until the pool is dry.
  Ergebnisse rufen(const std::string& name, Json parameter) {
    auto zaehler = std::make_shared<Ergebnisse>();
    auto zusage = std::make_shared<std::promise<void>>();
    Aufruf aufruf{name, std::move(parameter), Antwort([zaehler, zusage](Rueckgabe r) {
                    if (zaehler->antworten++ == 0) {
                      zaehler->rueckgabe = std::move(r);
                      zusage->set_value();
                    }
                  })};
    zaehler->bekannt = aufruf_verteilen(app, tabelle_, aufruf);
    if (!zaehler->bekannt) return *zaehler;
    zusage->get_future().wait();
    app.hintergrund().abwarten();
    return *zaehler;
  }

  // The reply of a call that must succeed, parsed; null after a failure, which the test records.
  Json antwort(const std::string& name, Json parameter) {
    const auto e = rufen(name, std::move(parameter));
    EXPECT_TRUE(e.rueckgabe.ok()) << name << ": " << e.rueckgabe.fehler();
    return e.rueckgabe.ok() ? Json::parse(e.rueckgabe.wert()) : Json();
  }
  // The error text of a call that must fail.
  std::string fehler(const std::string& name, Json parameter) {
    const auto e = rufen(name, std::move(parameter));
    EXPECT_FALSE(e.rueckgabe.ok()) << name << " replied " << e.rueckgabe.wert();
    return e.rueckgabe.ok() ? "" : e.rueckgabe.fehler();
  }

  std::vector<std::pair<std::string, std::string>> ereignisse() {
    std::lock_guard sperre(mutex_);
    return ereignisse_;
  }

 private:
  std::span<const Kommando> tabelle_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> ereignisse_;

 public:
  Anwendung app;
};

}  // namespace zarvik::test

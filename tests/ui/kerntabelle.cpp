// For the page tests: the core's codec table as JSON on standard output, so that a test can hold
// the page's own copy (the quality ranges and the capability flag of each encoder) against it.
// {"av1": {"gpu": {"bereich": [14, 48, 30], "encoder": "av1_nvenc", "kann": "av1Nvenc"},
//          "cpu": {...}}, ...}

#include <iostream>

#include "kern/codec.h"
#include "kern/kann.h"
#include "kern/lesen.h"

namespace {

using zarvik::Json;

// The key of the one capability flag that `flag` names, as the core writes the record.
std::string flag_name(bool zarvik::Kann::*flag) {
  zarvik::Kann kann;
  kann.*flag = true;
  const Json geschrieben = Json::parse(zarvik::json_text(kann));
  for (const auto& [schluessel, wert] : geschrieben.items())
    if (wert == true) return schluessel;
  return "";
}

Json geraet(const zarvik::Qualitaetsgrenzen& q, std::string_view encoder,
            bool zarvik::Kann::*flag) {
  return {{"bereich", {q.niedrigste, q.hoechste, q.start}},
          {"encoder", encoder},
          {"kann", flag_name(flag)}};
}

}  // namespace

int main() {
  Json tabelle = Json::object();
  for (const zarvik::CodecEintrag& c : zarvik::codecs)
    tabelle[std::string(c.name)] = {{"gpu", geraet(c.gpu, c.nvenc, c.kann_nvenc)},
                                    {"cpu", geraet(c.cpu, c.prozessor, c.kann_prozessor)}};
  std::cout << tabelle.dump() << "\n";
}

/*
 * Builds JSON text by joining strings, with string values escaped by the JSON library and numbers
 * written by the number helpers. The record functions rely on the small helpers to turn absent or
 * unrepresentable values into null, so each key is present in every reply.
 */
#include "app/src/antwort_json.h"

#include <cmath>
#include <optional>

#include "kern/lesen.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

std::string oder_null(const std::optional<std::string>& text) {
  return text ? antwort_json(*text) : antwort_json_null();
}

// JSON has no NaN or infinity, so either becomes null.
std::string zahl(double wert) {
  return std::isfinite(wert) ? gleitzahl_text(wert) : "null";
}

}  // namespace

std::string antwort_json_null() {
  return "null";
}

// With `replace`, invalid UTF-8 becomes U+FFFD instead of making dump throw.
std::string antwort_json(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string antwort_json(const Vorgaben& vorgaben) {
  return "{\"theme\":" + oder_null(vorgaben.theme) + ",\"lang\":" + oder_null(vorgaben.lang) + "}";
}

std::string fortschritt_json(std::string_view id, const Fortschritt& f) {
  return "{\"id\":" + antwort_json(id) + ",\"f\":{\"anteil\":" + zahl(f.anteil) +
         ",\"sek\":" + zahl(f.sek) + ",\"bytes\":" + ganzzahl_text(f.bytes) +
         ",\"tempo\":" + zahl(f.tempo) + ",\"fps\":" + zahl(f.fps) +
         ",\"restSek\":" + zahl(f.restSek) + "}}";
}

}  // namespace zarvik

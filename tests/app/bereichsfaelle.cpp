/*
 * Sends one request per table row through a fetch function that the caller supplies and compares
 * the answer with what the row states. The expected body is cut out of the caller's content by
 * offset and length, so the rows hold numbers instead of bytes. The figures fit a content of 1000
 * bytes and nothing else, which is checked before the first request.
 */
#include "bereichsfaelle.h"

#include <gtest/gtest.h>

namespace zarvik::test {

void bereiche_pruefen(const std::function<httplib::Result(const httplib::Headers&)>& holen,
                      const std::string& inhalt) {
  ASSERT_EQ(inhalt.size(), 1000u);
  struct Fall {
    const char* bereich;  // nullptr: none asked for
    int status;
    // Empty also stands for a missing header, since get_header_value gives an empty string then.
    std::string inhaltsbereich;
    // The 416 rows leave both at 0, so they expect an empty body and a Content-Length of 0.
    std::size_t von = 0;
    std::size_t laenge = 0;
  };
  const Fall faelle[] = {
      {nullptr, 200, "", 0, 1000},
      {"bytes=0-", 206, "bytes 0-999/1000", 0, 1000},
      {"bytes=100-199", 206, "bytes 100-199/1000", 100, 100},
      {"bytes=-100", 206, "bytes 900-999/1000", 900, 100},
      {"bytes=990-5000", 206, "bytes 990-999/1000", 990, 10},
      {"bytes=0-99999999999999999999", 206, "bytes 0-999/1000", 0, 1000},
      {"Bytes=5-9", 206, "bytes 5-9/1000", 5, 5},
      // Unsatisfiable: nothing of the file starts there.
      {"bytes=1000-", 416, "bytes */1000"},
      {"bytes=2000-3000", 416, "bytes */1000"},
      {"bytes=99999999999999999999-", 416, "bytes */1000"},
      {"bytes=-0", 416, "bytes */1000"},
      // Malformed or several: ignored, the whole file.
      {"bytes=10-5", 200, "", 0, 1000},
      {"bytes=abc", 200, "", 0, 1000},
      {"bytes=5", 200, "", 0, 1000},
      {"items=0-5", 200, "", 0, 1000},
      {"bytes= 5-9", 200, "", 0, 1000},
      {"bytes=5 - 9", 200, "", 0, 1000},
      {"bytes=+5-9", 200, "", 0, 1000},
      {"bytes=0-1,5-6", 200, "", 0, 1000},
  };
  for (const Fall& f : faelle) {
    httplib::Headers kopf;
    if (f.bereich != nullptr) kopf.emplace("Range", f.bereich);
    const auto r = holen(kopf);
    const std::string name = f.bereich != nullptr ? f.bereich : "(none)";
    // Without a response the lines below would dereference nothing, so the walk ends here.
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->status, f.status) << name;
    EXPECT_EQ(r->get_header_value("Content-Range"), f.inhaltsbereich) << name;
    EXPECT_EQ(r->body, inhalt.substr(f.von, f.laenge)) << name;
    EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(f.laenge)) << name;
    EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes") << name;
  }
}

}  // namespace zarvik::test

/*
 * Answers the web view's requests for the page's scheme from the embedded files.
 * seitenschema_anmelden registers seite_liefern with a heap copy of the content rules, which each
 * reply then carries as its Content-Security-Policy. What is served, with which status and type,
 * is decided by schema_seite.
 */
#include "app/huelle/seitenschema.h"

#include <string>

#include "app/src/seiten.h"

namespace zarvik {

namespace {

void seite_liefern(WebKitURISchemeRequest* anfrage, gpointer regeln) {
  const Seitenantwort seite = schema_seite(webkit_uri_scheme_request_get_uri(anfrage),
                                           webkit_uri_scheme_request_get_path(anfrage));
  const auto laenge = static_cast<gssize>(seite.inhalt.size());
  // The stream neither copies the bytes nor frees them, so they must stay valid until WebKit has
  // read them.
  GInputStream* strom = g_memory_input_stream_new_from_data(seite.inhalt.data(), laenge, nullptr);
  WebKitURISchemeResponse* antwort = webkit_uri_scheme_response_new(strom, laenge);
  webkit_uri_scheme_response_set_status(antwort, static_cast<guint>(seite.status), nullptr);
  webkit_uri_scheme_response_set_content_type(antwort, std::string(seite.mime).c_str());
  SoupMessageHeaders* kopf = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(kopf, "Content-Security-Policy",
                              static_cast<const std::string*>(regeln)->c_str());
  soup_message_headers_append(kopf, "Content-Type", std::string(seite.mime).c_str());
  // The response takes over the headers, which is why they are not released below, unlike the
  // response and the stream.
  webkit_uri_scheme_response_set_http_headers(antwort, kopf);
  webkit_uri_scheme_request_finish_with_response(anfrage, antwort);
  g_object_unref(antwort);
  g_object_unref(strom);
}

void regeln_loeschen(gpointer regeln) {
  delete static_cast<std::string*>(regeln);
}

}  // namespace

void seitenschema_anmelden(WebKitWebContext* kontext, const std::string& regeln) {
  const std::string schema(seitenschema);
  // The copy outlives the caller's string; WebKit passes it to each request and finally to
  // regeln_loeschen.
  webkit_web_context_register_uri_scheme(kontext, schema.c_str(), seite_liefern,
                                         new std::string(regeln), regeln_loeschen);
  WebKitSecurityManager* sicherheit = webkit_web_context_get_security_manager(kontext);
  webkit_security_manager_register_uri_scheme_as_secure(sicherheit, schema.c_str());
}

}  // namespace zarvik

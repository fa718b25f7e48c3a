/*
 * Runs a function on a new thread with a large stack and waits for its end. Trouble with creating
 * the thread comes back as an error value, while an exception from the work is carried over in
 * `Fadenarbeit` and thrown again in the caller.
 */
#include "app/src/stapelfaden.h"

#include <pthread.h>

#include <exception>

#include "kern/plattform/prozess.h"

namespace zarvik {

namespace {

struct Fadenarbeit {
  const std::function<void()>* arbeit;
  std::exception_ptr ausnahme;
};

void* ausfuehren(void* daten) {
  auto* faden_arbeit = static_cast<Fadenarbeit*>(daten);
  try {
    (*faden_arbeit->arbeit)();
  } catch (...) {
    faden_arbeit->ausnahme = std::current_exception();
  }
  return nullptr;
}

}  // namespace

Ergebnis<void> mit_grossem_stapel(const std::function<void()>& arbeit) {
  pthread_attr_t attribute;
  if (const int f = pthread_attr_init(&attribute); f != 0) return plattform::systemfehler(f);
  // The thread works on this local through a pointer; it stays valid because the join below comes
  // before the return.
  Fadenarbeit faden_arbeit{&arbeit, nullptr};
  pthread_t faden;
  int fehler = pthread_attr_setstacksize(&attribute, grosser_stapel);
  if (fehler == 0) fehler = pthread_create(&faden, &attribute, ausfuehren, &faden_arbeit);
  pthread_attr_destroy(&attribute);
  if (fehler != 0) return plattform::systemfehler(fehler);
  pthread_join(faden, nullptr);
  if (faden_arbeit.ausnahme) std::rethrow_exception(faden_arbeit.ausnahme);
  return {};
}

}  // namespace zarvik

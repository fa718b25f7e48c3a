/*
 * Starts a program through two forks and learns over a close-on-exec pipe whether it really
 * started. The caller prepares the arguments, the pipe and the null device; the middle process
 * opens the session and forks again, and its child resets signals and streams before exec. A
 * failed second fork, dup2 or exec sends its errno through the pipe, while a successful exec
 * closes the last write end, so the caller reads end of file.
 */
#include "app/src/abgeloest.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "app/src/systemfehler.h"

namespace zarvik {

namespace {

// Only async-signal-safe calls from here on: the caller may have many threads.
[[noreturn]] void melden_und_enden(int rohr, int nummer) {
  (void)!::write(rohr, &nummer, sizeof nummer);
  ::_exit(127);
}

[[noreturn]] void enkel_ausfuehren(const char* programm, char* const* argv, int leer, int rohr) {
  // The signal mask and ignored signals survive exec, so without this reset the program would
  // inherit them from the calling thread.
  sigset_t keine;
  ::sigemptyset(&keine);
  ::sigprocmask(SIG_SETMASK, &keine, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  for (int strom = 0; strom <= 2; ++strom)
    if (::dup2(leer, strom) < 0) melden_und_enden(rohr, errno);
  ::execv(programm, argv);
  melden_und_enden(rohr, errno);
}

// The middle process only opens the new session and forks the program, then ends at once, so the
// program is reparented and this process has nothing left to reap.
[[noreturn]] void mitte_ausfuehren(const char* programm, char* const* argv, int leer, int rohr) {
  ::setsid();
  const pid_t enkel = ::fork();
  if (enkel < 0) melden_und_enden(rohr, errno);
  if (enkel == 0) enkel_ausfuehren(programm, argv, leer, rohr);
  ::_exit(0);
}

int lesen_ohne_unterbrechung(int rohr, int& nummer) {
  for (;;) {
    const ssize_t n = ::read(rohr, &nummer, sizeof nummer);
    if (n >= 0 || errno != EINTR) return static_cast<int>(n);
  }
}

}  // namespace

Ergebnis<void> abgeloest_starten(const std::filesystem::path& programm,
                                 const std::vector<std::string>& argumente) {
  std::string programmtext = programm.string();
  std::vector<std::string> teile{programmtext};
  teile.insert(teile.end(), argumente.begin(), argumente.end());
  // These pointers refer into `teile`, which must stay unchanged until the fork; building them
  // afterwards would allocate memory in the child.
  std::vector<char*> argv;
  for (std::string& t : teile) argv.push_back(t.data());
  argv.push_back(nullptr);

  int rohr[2];
  if (::pipe2(rohr, O_CLOEXEC) != 0) return systemfehler(errno);
  const int leer = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (leer < 0) {
    const int nummer = errno;
    ::close(rohr[0]);
    ::close(rohr[1]);
    return systemfehler(nummer);
  }
  const pid_t mitte = ::fork();
  if (mitte == 0) mitte_ausfuehren(programmtext.c_str(), argv.data(), leer, rohr[1]);
  // Saved first because close may overwrite errno. The caller's own write end must be closed
  // before reading, or the read would never see end of file.
  const int fork_fehler = errno;
  ::close(rohr[1]);
  ::close(leer);
  if (mitte < 0) {
    ::close(rohr[0]);
    return systemfehler(fork_fehler);
  }
  int status = 0;
  while (::waitpid(mitte, &status, 0) < 0 && errno == EINTR) {
  }
  int nummer = 0;
  const int gelesen = lesen_ohne_unterbrechung(rohr[0], nummer);
  ::close(rohr[0]);
  // A full int is the errno of a failed step, for example 2 (ENOENT) for a missing program; 0
  // bytes mean exec succeeded.
  if (gelesen == static_cast<int>(sizeof nummer)) return systemfehler(nummer);
  return {};
}

}  // namespace zarvik

// The Linux form of the child-process layer: fork and exec with a close-on-exec status pipe
// (so a failed exec is an honest start error), a process group per tool so that a kill also ends
// what the tool started, a pidfd for a kill that cannot hit a reused process id, and poll for the
// one-shot runs. The detached start shares the argument vector, the
// status pipe and the closing of inherited descriptors, with one more fork in between.

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <utility>

#include "kern/plattform/prozess.h"
#include "kern/plattform/suchpfad.h"

namespace zarvik::plattform {

namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& anderes) noexcept : fd_(std::exchange(anderes.fd_, -1)) {}
  Fd& operator=(Fd&& anderes) noexcept {
    if (this != &anderes) {
      schliessen();
      fd_ = std::exchange(anderes.fd_, -1);
    }
    return *this;
  }
  ~Fd() { schliessen(); }

  int get() const { return fd_; }
  void schliessen() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The child moves its descriptors onto 0, 1 and 2; keeping ours above 2 means no dup2 there
// overwrites a descriptor that a later dup2 still needs.
Fd ueber_std(int fd) {
  if (fd < 0 || fd > 2) return Fd(fd);
  Fd neu(fcntl(fd, F_DUPFD_CLOEXEC, 3));
  ::close(fd);
  return neu;
}

struct Rohrpaar {
  Fd lesen, schreiben;
};

Ergebnis<Rohrpaar> rohr_machen() {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) return systemfehler(errno);
  Rohrpaar paar{ueber_std(fds[0]), ueber_std(fds[1])};
  if (paar.lesen.get() < 0 || paar.schreiben.get() < 0) return systemfehler(errno);
  return paar;
}

class FdRohr final : public Rohr {
 public:
  explicit FdRohr(Fd fd) : fd_(std::move(fd)) {}
  std::size_t lesen(char* ziel, std::size_t platz) override {
    while (true) {
      const ssize_t n = ::read(fd_.get(), ziel, platz);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return 0;
    }
  }

 private:
  Fd fd_;
};

// false with errno set when the wait failed.
bool ernten(pid_t pid, int* status) {
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

class LinuxKind final : public Kind {
 public:
  LinuxKind(pid_t pid, Fd pidfd, Fd aus, Fd fehler)
      : pid_(pid), pidfd_(std::move(pidfd)), aus_(std::move(aus)), fehler_(std::move(fehler)) {}
  LinuxKind(const LinuxKind&) = delete;
  LinuxKind& operator=(const LinuxKind&) = delete;

  // A child nobody waited for (an exception on the way) is neither left running nor a zombie.
  ~LinuxKind() override {
    if (!ende_) {
      toeten();
      (void)warten();
    }
  }

  std::unique_ptr<Rohr> aus_nehmen() override { return nehmen(aus_); }
  std::unique_ptr<Rohr> fehler_nehmen() override { return nehmen(fehler_); }

  void toeten() override {
    {
      // The group: the child and whatever it started. Its id cannot name anyone else while the
      // child is unreaped.
      std::lock_guard sperre(ernte_sperre_);
      if (!geerntet_) (void)::kill(-pid_, SIGKILL);
    }
    (void)syscall(SYS_pidfd_send_signal, pidfd_.get(), SIGKILL, nullptr, 0U);
  }

  Ergebnis<Ende> warten() override {
    std::lock_guard sperre(warte_sperre_);
    if (!ende_) {
      // Waits without reaping, so that a kill meanwhile still reaches the group.
      siginfo_t info{};
      while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 &&
             errno == EINTR) {
      }
      int status = 0;
      std::lock_guard ernte(ernte_sperre_);
      if (!ernten(pid_, &status)) {
        ende_ = systemfehler(errno);
      } else if (WIFSIGNALED(status)) {
        ende_ = Ende{0, WTERMSIG(status)};
      } else {
        ende_ = Ende{WEXITSTATUS(status), 0};
      }
      geerntet_ = true;
    }
    return *ende_;
  }

  Fd& aus_fd() { return aus_; }
  Fd& fehler_fd() { return fehler_; }
  int pidfd() const { return pidfd_.get(); }

 private:
  static std::unique_ptr<Rohr> nehmen(Fd& fd) {
    if (fd.get() < 0) return nullptr;
    return std::make_unique<FdRohr>(std::move(fd));
  }

  pid_t pid_;
  Fd pidfd_;
  Fd aus_, fehler_;
  std::mutex warte_sperre_;
  std::optional<Ergebnis<Ende>> ende_;
  std::mutex ernte_sperre_;  // held only for a kill or the reaping, never while the child runs
  bool geerntet_ = false;
};

// The program to exec: a bare name is looked up on PATH.
Ergebnis<std::filesystem::path> ausfuehrbar(const std::filesystem::path& programm) {
  if (programm.native().find('/') != std::string::npos) return programm;
  auto gefunden = programm_finden(programm.native());
  if (!gefunden) return systemfehler(ENOENT);
  return std::move(*gefunden);
}

// The argument vector for execv: the program as it was given, then the arguments.
class Argv {
 public:
  Argv(const std::filesystem::path& programm, const std::vector<std::string>& argumente) {
    texte_.push_back(programm.string());
    texte_.insert(texte_.end(), argumente.begin(), argumente.end());
    for (std::string& t : texte_) zeiger_.push_back(t.data());
    zeiger_.push_back(nullptr);
  }
  Argv(const Argv&) = delete;
  Argv& operator=(const Argv&) = delete;

  char* const* get() const { return zeiger_.data(); }

 private:
  std::vector<std::string> texte_;
  std::vector<char*> zeiger_;
};

// Everything the child needs, prepared before fork: after it only async-signal-safe calls.
struct Kindteile {
  const char* programm;
  char* const* argv;
  const char* ordner;
  int ein, aus, fehler, status;
  bool werkzeug;  // a tool: at nice +10 and in a process group of its own, which a kill ends
  pid_t eltern;   // the program, whose death also ends a tool
};

// Hands errno to the parent through the status pipe; the exit code itself is never read.
[[noreturn]] void scheitern(int status) {
  const int nummer = errno;
  (void)!::write(status, &nummer, sizeof nummer);
  _exit(127);
}

[[noreturn]] void kind_ausfuehren(const Kindteile& t) {
  if (dup2(t.ein, 0) < 0 || dup2(t.aus, 1) < 0 || dup2(t.fehler, 2) < 0) scheitern(t.status);
  if (t.werkzeug) {
    if (setpgid(0, 0) != 0) scheitern(t.status);
    // In its own group a terminal's Ctrl-C no longer reaches it: it ends with the program instead,
    // also when the program dies before it could cancel.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != t.eltern) scheitern(t.status);
    (void)nice(10);
  }
  sigset_t leer;
  sigemptyset(&leer);
  sigprocmask(SIG_SETMASK, &leer, nullptr);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &standard, nullptr);
  if (t.ordner != nullptr && chdir(t.ordner) != 0) scheitern(t.status);
  // Descriptors that a library left inheritable must not reach the program.
  (void)close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(t.programm, t.argv);
  scheitern(t.status);
}

// The errno that the child sent before it could exec, or 0 once the exec has closed the pipe.
int startfehler_lesen(const Fd& status) {
  int nummer = 0;
  ssize_t n = 0;
  do {
    n = ::read(status.get(), &nummer, sizeof nummer);
  } while (n < 0 && errno == EINTR);
  return n == sizeof nummer ? nummer : 0;
}

// The middle process of a detached start only opens the new session and forks the program, then
// ends at once, so the program is reparented and the caller has nothing left to reap.
[[noreturn]] void mitte_ausfuehren(const Kindteile& t) {
  setsid();
  const pid_t enkel = fork();
  if (enkel < 0) scheitern(t.status);
  if (enkel == 0) kind_ausfuehren(t);
  _exit(0);
}

Ergebnis<std::unique_ptr<LinuxKind>> linux_starten(const Startangaben& angaben) {
  const auto programm = ausfuehrbar(angaben.programm);
  if (!programm) return Fehler{programm.fehler()};
  const Argv argv(angaben.programm, angaben.argumente);

  Fd null = ueber_std(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null.get() < 0) return systemfehler(errno);
  std::optional<Rohrpaar> aus, fehler;
  for (auto [art, paar] : {std::pair{angaben.aus, &aus}, std::pair{angaben.fehler, &fehler}}) {
    if (art != Umleitung::rohr) continue;
    auto neu = rohr_machen();
    if (!neu) return Fehler{neu.fehler()};
    *paar = std::move(neu.wert());
  }
  auto status = rohr_machen();
  if (!status) return Fehler{status.fehler()};

  const Kindteile teile{programm.wert().c_str(),
                        argv.get(),
                        angaben.ordner ? angaben.ordner->c_str() : nullptr,
                        null.get(),
                        aus ? aus->schreiben.get() : null.get(),
                        fehler ? fehler->schreiben.get() : null.get(),
                        status.wert().schreiben.get(),
                        true,
                        getpid()};
  const pid_t pid = fork();
  if (pid < 0) return systemfehler(errno);
  if (pid == 0) kind_ausfuehren(teile);
  // Also here, so that the group exists before anyone can kill it (the child's own call may come
  // later; once it has exec'd, this one fails harmlessly).
  (void)setpgid(pid, pid);

  status.wert().schreiben.schliessen();
  if (aus) aus->schreiben.schliessen();
  if (fehler) fehler->schreiben.schliessen();
  // glibc 2.36 declares the pidfd wrappers without C linkage, hence the raw system calls.
  Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0U)));
  const int pidfd_fehler = errno;
  const int kind_fehler = startfehler_lesen(status.wert().lesen);
  if (kind_fehler != 0 || pidfd.get() < 0) {
    if (kind_fehler == 0) kill(pid, SIGKILL);  // not reaped yet, so the id is still ours
    (void)ernten(pid, nullptr);
    return systemfehler(kind_fehler != 0 ? kind_fehler : pidfd_fehler);
  }
  return std::make_unique<LinuxKind>(pid, std::move(pidfd), aus ? std::move(aus->lesen) : Fd(),
                                     fehler ? std::move(fehler->lesen) : Fd());
}

// Milliseconds left until `frist` for poll, at least 0.
int rest_ms(std::chrono::steady_clock::time_point frist) {
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
      frist - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(rest.count(), 0, 1 << 30));
}

// Reads the piped outputs until the child has ended and they hold nothing more (a process it
// started may keep them open for long); a read error ends that pipe. At `frist` the child is
// killed; the result is false then.
bool beide_sammeln(LinuxKind& kind, std::chrono::milliseconds frist, std::string& aus,
                   std::string& fehler) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  std::array<pollfd, 3> fds{{{kind.aus_fd().get(), POLLIN, 0},
                             {kind.fehler_fd().get(), POLLIN, 0},
                             {kind.pidfd(), POLLIN, 0}}};
  std::array<std::string*, 2> ziele{&aus, &fehler};
  std::array<char, 65536> puffer;
  bool beendet = false, zeit_um = false;
  while (!beendet || fds[0].fd >= 0 || fds[1].fd >= 0) {
    // Once the child has ended its output is all in the pipes: read what is there, then stop.
    const int warten = beendet ? 0 : zeit_um ? -1 : rest_ms(ende);
    const int bereit = poll(fds.data(), fds.size(), warten);
    if (bereit < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (bereit == 0) {
      if (beendet) break;
      kind.toeten();
      zeit_um = true;
      continue;
    }
    if (fds[2].revents != 0) {
      beendet = true;
      fds[2].fd = -1;
    }
    for (std::size_t i = 0; i < ziele.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, puffer.data(), puffer.size());
      if (n > 0) {
        ziele[i]->append(puffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
      }
    }
  }
  kind.aus_fd().schliessen();
  kind.fehler_fd().schliessen();
  return !zeit_um;
}

class LinuxStarter final : public Starter {
 public:
  Ergebnis<std::unique_ptr<Kind>> starten(const Startangaben& angaben) override {
    auto kind = linux_starten(angaben);
    if (!kind) return Fehler{kind.fehler()};
    return std::unique_ptr<Kind>(std::move(kind).wert());
  }
};

}  // namespace

Startangaben werkzeug_befehl(const std::filesystem::path& programm) {
  return Startangaben{programm, {}, std::nullopt, Umleitung::verwerfen, Umleitung::verwerfen};
}

Starter& linux_starter() {
  static LinuxStarter starter;
  return starter;
}

Ergebnis<Ausgang> einmal_laufen(
    const Startangaben& angaben, std::chrono::milliseconds frist,
    const std::function<void(const std::shared_ptr<Kind>&)>& gestartet) {
  auto start = linux_starten(angaben);
  if (!start) return Fehler{start.fehler()};
  const std::shared_ptr<LinuxKind> kind = std::move(start).wert();
  if (gestartet) gestartet(kind);
  Ausgang lauf;
  lauf.zeit_um = !beide_sammeln(*kind, frist, lauf.aus, lauf.fehler);
  auto ende = kind->warten();
  if (!ende) return Fehler{ende.fehler()};
  lauf.ende = ende.wert();
  return lauf;
}

Ergebnis<void> abgeloest_starten(const std::filesystem::path& programm,
                                 const std::vector<std::string>& argumente) {
  const auto pfad = ausfuehrbar(programm);
  if (!pfad) return Fehler{pfad.fehler()};
  const Argv argv(programm, argumente);
  Fd null = ueber_std(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null.get() < 0) return systemfehler(errno);
  auto status = rohr_machen();
  if (!status) return Fehler{status.fehler()};
  const Kindteile teile{
      pfad.wert().c_str(),           argv.get(), nullptr, null.get(), null.get(), null.get(),
      status.wert().schreiben.get(), false,      getpid()};
  const pid_t mitte = fork();
  if (mitte < 0) return systemfehler(errno);
  if (mitte == 0) mitte_ausfuehren(teile);
  status.wert().schreiben.schliessen();
  (void)ernten(mitte, nullptr);
  // The program itself keeps the pipe open until its exec, so this waits for that outcome.
  if (const int nummer = startfehler_lesen(status.wert().lesen); nummer != 0)
    return systemfehler(nummer);
  return {};
}

std::string systemfehler_text(int nummer) {
  return std::system_category().message(nummer);
}

}  // namespace zarvik::plattform

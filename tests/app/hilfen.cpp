/*
 * Gives the app tests surroundings of their own and a way to run programs in them. Folders and
 * environment values last as long as their objects and are undone by the destructors. A child
 * process takes a copy of the environment when it starts, so a changed value has to be in place
 * before that. Its output is read line by line through a pipe, and its exit code is collected
 * afterwards. The JSON settings are a complete base from which tests change single fields.
 */
#include "hilfen.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/hilfen/fixturen.h"

extern char** environ;

namespace zarvik::test {

namespace fs = std::filesystem;

Ordner::Ordner() {
  static std::atomic<int> zaehler{0};
  // Process id plus counter, as in "app-4711-0", keeps apart both test programs running side by
  // side and several folders within one.
  pfad_ = pruefung::bau_ordner() / "testordner" /
          ("app-" + std::to_string(::getpid()) + "-" + std::to_string(zaehler++));
  // Process ids come round again, so an earlier run may have left a folder of this name.
  fs::remove_all(pfad_);
  fs::create_directories(pfad_);
}

Ordner::~Ordner() {
  // With an error code the removal does not throw on a file system error, which in a destructor
  // would end the program.
  std::error_code egal;
  fs::remove_all(pfad_, egal);
}

Umgebungswert::Umgebungswert(std::string name, std::optional<std::string> wert)
    : name_(std::move(name)) {
  // Copied at once, because the pointer may not outlast the next `setenv`. An unset variable
  // leaves `vorher_` empty, which the destructor tells apart from one set to "".
  if (const char* alt = std::getenv(name_.c_str())) vorher_ = alt;
  if (wert)
    ::setenv(name_.c_str(), wert->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

Umgebungswert::~Umgebungswert() {
  if (vorher_)
    ::setenv(name_.c_str(), vorher_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

// Shell lines that write the arguments one per line. They go to a ".neu" file that is renamed at
// the end, so whoever waits for `datei` finds it complete, with the output of `dazu` included.
std::string argumente_notieren(const std::string& datei, const std::string& dazu) {
  const std::string neu = datei + ".neu";
  std::string zeilen = "printf '%s\\n' \"$@\" > " + neu + "\n";
  if (!dazu.empty()) zeilen += dazu + " >> " + neu + "\n";
  return zeilen + "mv " + neu + " " + datei + "\n";
}

bool warten_auf_datei(const fs::path& pfad) {
  // 400 rounds of 50 ms, about 20 seconds, before giving up.
  for (int i = 0; i < 400; ++i) {
    if (fs::exists(pfad)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

fs::path programm(const std::string& name) {
  return pruefung::bau_ordner() / "app" / name;
}

// Returns an empty string on success, otherwise the exit code and the output. DESTDIR goes in
// front of the prefix, so files land under `ziel`/usr. The output is read before waiting, as a
// full pipe would block cmake.
std::string installieren(const fs::path& ziel) {
  Kind einbau(ZARVIK_CMAKE, {"--install", pruefung::bau_ordner().string(), "--prefix", "/usr"},
              {{"DESTDIR", ziel.string()}}, true);
  std::string text;
  while (const auto z = einbau.zeile()) text += *z + "\n";
  const int code = einbau.warten();
  return code == 0 ? "" : "exit code " + std::to_string(code) + ":\n" + text;
}

Kind::Kind(const fs::path& programm, const std::vector<std::string>& argumente,
           const std::map<std::string, std::string>& umgebung, bool fehler_auch) {
  std::map<std::string, std::string> werte;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string eintrag = *e;
    const auto gleich = eintrag.find('=');
    // Split at the first "=", so "A=b=c" keeps the value "b=c".
    if (gleich != std::string::npos) werte[eintrag.substr(0, gleich)] = eintrag.substr(gleich + 1);
  }
  for (const auto& [name, wert] : umgebung) {
    // An empty value removes the variable from the child's environment; it cannot be used to pass
    // an empty one.
    if (wert.empty())
      werte.erase(name);
    else
      werte[name] = wert;
  }
  std::vector<std::string> env_texte;
  for (const auto& [name, wert] : werte) env_texte.push_back(name + "=" + wert);
  std::vector<std::string> arg_texte{programm.string()};
  arg_texte.insert(arg_texte.end(), argumente.begin(), argumente.end());
  // Pointers are taken only once both text lists are complete, since a growing vector would move
  // its strings. The lists must live until the spawn.
  std::vector<char*> argv, envp;
  for (auto& t : arg_texte) argv.push_back(t.data());
  argv.push_back(nullptr);
  for (auto& t : env_texte) envp.push_back(t.data());
  envp.push_back(nullptr);

  int rohr[2];
  // Close-on-exec keeps the pipe's own ends out of the child and of others started meanwhile; the
  // copies made by dup2 do not carry the flag.
  if (::pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
  if (fehler_auch) posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 2);
  const int f = posix_spawn(&pid_, argv[0], &aktionen, nullptr, argv.data(), envp.data());
  // The parent's write end is closed next: while it was open, reading would not meet the end of
  // the output.
  posix_spawn_file_actions_destroy(&aktionen);
  ::close(rohr[1]);
  if (f != 0) throw std::runtime_error("posix_spawn: " + std::to_string(f));
  aus_ = rohr[0];
}

Kind::~Kind() {
  // Once `code_` is set the process has been reaped and its id may belong to another, so no signal
  // is sent.
  if (!code_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (aus_ >= 0) ::close(aus_);
}

// Hands out one line without its newline and keeps the rest: after reading "a\nb" it returns "a"
// and holds "b" until more comes. Empty at the end of output, on an error or after 60 seconds of
// silence.
std::optional<std::string> Kind::zeile() {
  for (;;) {
    const auto ende = gelesen_.find('\n');
    if (ende != std::string::npos) {
      std::string z = gelesen_.substr(0, ende);
      gelesen_.erase(0, ende + 1);
      return z;
    }
    pollfd p{aus_, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) return std::nullopt;
    char puffer[4096];
    const ssize_t n = ::read(aus_, puffer, sizeof puffer);
    if (n <= 0) return std::nullopt;
    gelesen_.append(puffer, static_cast<std::size_t>(n));
  }
}

// Waits about 60 seconds (1200 times 50 ms), then kills the child. -1 stands for that and for a
// death by signal. The result is kept, as a process can be reaped just once.
int Kind::warten() {
  if (code_) return *code_;
  int status = 0;
  for (int i = 0; i < 1200; ++i) {
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return *code_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  code_ = -1;
  return -1;
}

int freier_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adresse{};
  // The port stays 0, so the kernel picks a free one, which `getsockname` then reads. It is not
  // reserved after the close, so the caller should bind it soon.
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
  socklen_t laenge = sizeof adresse;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &laenge);
  ::close(s);
  return ntohs(adresse.sin_port);
}

Json neue_einstellungen_json() {
  return Json::parse(R"({"codec":"av1","geraet":"cpu","szenario":"normal",
    "qualitaet":{"art":"ziel","vmaf":95},"hoeheMax":null,"fpsMax":null,"zehnBit":true,
    "gruendlichkeit":7,"keyintSek":null,"lookahead":null,"aqStaerke":null,"hdrZuSdr":false,
    "entflechten":null,"ton":{"modus":"original","kbps":256,"spuren":[],"mischen":false},
    "start":null,"ende":null,"behaelter":"mp4","untertitel":false,"ordner":null,"zusatz":""})");
}

Json einstellungen_json(const std::string& codec, const std::string& behaelter,
                        const fs::path& ordner) {
  Json e = neue_einstellungen_json();
  e["codec"] = codec;
  // A fixed quality replaces the VMAF target of the base. The sound mode stays "original"; a test
  // that wants AAC sets it itself.
  e["qualitaet"] = {{"art", "fest"}, {"wert", 30}};
  e["zehnBit"] = false;
  e["gruendlichkeit"] = 1;
  e["ton"]["kbps"] = 128;
  e["behaelter"] = behaelter;
  e["ordner"] = ordner.string();
  return e;
}

}  // namespace zarvik::test

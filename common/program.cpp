#include "common/program.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/files.hpp"

namespace common {

namespace {

// Descriptors 0, 1 and 2 that are closed at start-up get the null device, so that no
// file the program opens lands on one of them and receives console output or errors.
bool fill_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got < 0) return false;
    if (got != fd) {
      if (dup2(got, fd) < 0) return false;
      close(got);
    }
  }
  return true;
}

// A stop by SIGINT, SIGTERM or SIGHUP deletes the scratch file and ends the process with
// 128 + the signal's number; only async-signal-safe calls are made.
extern "C" void stop_on_signal(int sig) {
  DELETE_SCRATCH_NOW();
  _exit(128 + sig);
}

void catch_stop_signals() {
  // A write beyond the file-size limit or into a pipe that nobody reads fails as a write
  // (error 14, the scratch file deleted) instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;  // nohup
    struct sigaction sa = {};
    sa.sa_handler = stop_on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

void report(const std::string& line) {
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

int run_program(const char* name, void (*body)()) {
  if (!fill_standard_descriptors()) {
    std::fprintf(stderr, "%s: error %d: %s: file \"/dev/null\"\n", name, ERR_OPEN,
                 error_text(ERR_OPEN));
    return ERR_OPEN;
  }
  catch_stop_signals();
  int status = 0;
  try {
    body();
    close_all_files(true);
  } catch (const Failure& f) {
    std::fflush(stdout);
    report(failure_line(name, f));
    status = f.number();
  } catch (const std::bad_alloc&) {
    report(std::string(name) + ": error " + std::to_string(ERR_INTERNAL) + ": " +
           error_text(ERR_INTERNAL) + ": out of memory");
    status = ERR_INTERNAL;
  } catch (const std::exception& e) {
    report(std::string(name) + ": error " + std::to_string(ERR_INTERNAL) + ": " +
           error_text(ERR_INTERNAL) + ": " + escape_unprintable(e.what()));
    status = ERR_INTERNAL;
  }
  try {
    close_all_files(false);
  } catch (const Failure& f) {
    // A scratch file left behind is reported even after another failure; the first
    // failure's number stays the exit status.
    std::fflush(stdout);
    report(failure_line(name, f));
    if (status == 0) status = f.number();
  }
  if (std::fflush(stdout) != 0 && status == 0) {
    report(std::string(name) + ": error " + std::to_string(ERR_WRITE) + ": " +
           error_text(ERR_WRITE) + ": file \"standard output\"");
    status = ERR_WRITE;
  }
  return status;
}

}  // namespace common

// What the fuzz targets share: a private working directory cleared before every input,
// the split of one input into the files of a run, the reset of every piece of state a
// run leaves behind, and the check that a run ends as documented.
#pragma once

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/program.hpp"
#include "common/records.hpp"
#include "common/run_files.hpp"
#include "contour_map/driver_steps.hpp"
#include "contour_map/startup.hpp"

namespace fuzz {

namespace fs = std::filesystem;

// The files of one input are separated by this line.
constexpr std::string_view kSeparator = "\n@@@@\n";

inline std::vector<std::string_view> split(const std::uint8_t* data, std::size_t size,
                                           std::size_t parts) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    std::size_t at = all.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(all.substr(0, at));
    all.remove_prefix(at + kSeparator.size());
  }
  out.push_back(all);
  out.resize(parts);
  return out;
}

// File names come from the parameter file only, and a name can hold a slash only when it
// is quoted: a parameter file with a slash after any quote is passed over, so that no
// run reads or writes outside its directory.
inline bool names_stay_inside(std::string_view par) {
  std::size_t quote = par.find_first_of("'\"");
  return quote == std::string_view::npos || par.find('/', quote) == std::string_view::npos;
}

inline std::size_t records(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Every piece of state that a run leaves behind.
inline void reset_state() {
  common::reset_areas();
  contour_map::DRIVER = contour_map::DriverState{};
}

// Exit statuses that the README documents for a run that ends by itself.
inline bool documented(int status) {
  return status == 0 || (status >= 10 && status <= 16) || (status >= 20 && status <= 28);
}

inline void put(const std::string& name, std::string_view bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string get(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The real standard error, taken before the fuzzer or a run puts anything else there.
inline const int kRealStderr = dup(2);

[[noreturn]] inline void finding(const std::string& what) {
  std::string line = "FUZZ FINDING: " + what + "\n";
  if (write(kRealStderr, line.data(), line.size()) < 0) std::abort();
  std::abort();
}

// The working directory of the target: made once, entered for each input and emptied
// before it. Standard error of the run is caught in a file beside it, out of reach of
// every name a run can use (names never leave the directory).
class Sandbox {
 public:
  static Sandbox& get() {
    static Sandbox s;
    return s;
  }
  void enter() {
    old_ = fs::current_path();
    fs::current_path(dir_);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path(), ec);
    std::fflush(stderr);
    before_ = dup(2);
    int fd = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
  }
  // Leaves the directory; returns what the run wrote to standard error.
  std::string leave() {
    std::fflush(stderr);
    dup2(before_, 2);
    close(before_);
    std::string err = fuzz::get(err_);
    fs::current_path(old_);
    return err;
  }
 private:
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(err_, ec);
  }
  Sandbox() {
    std::string tmpl = (fs::temp_directory_path() / "velda-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) finding("no temporary directory");
    dir_ = tmpl;
    err_ = tmpl + ".stderr";

    saved_err_ = kRealStderr;
    // Sanitizer reports go to the real standard error, whatever the run has on it.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(saved_err_)));
    // The pause of the point-value program must never wait for a terminal.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) finding("no null device");
  }
  fs::path dir_, old_;
  std::string err_;
  int saved_err_ = -1;
  int before_ = -1;  // standard error as it was before the run
};

// Files and their contents before a run.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

// Writes the parts of one input as the files of a run: "VELDA.PAR", then the data file
// and the save file under the names that the parameter file gives (found by the
// programs' own look-ahead), then any further fixed files; a name already taken keeps
// its first contents. Returns every input of the run that exists, with its contents.
inline Snapshot place_files(bool sheets, std::string_view par, std::string_view dat,
                            std::string_view save,
                            const std::vector<std::pair<std::string, std::string_view>>& fixed) {
  std::vector<std::string> taken{"VELDA.PAR"};
  put("VELDA.PAR", par);
  for (const auto& f : fixed) taken.push_back(f.first);
  reset_state();
  common::TEXTS.PARFILE.set("VELDA.PAR");
  try {
    contour_map::PLAN_RUN_FILES(sheets);
  } catch (const common::Failure&) {  // the run meets it again
  }
  auto place = [&](const char* role, std::string_view bytes) {
    const common::RunFiles& rf = common::RUNFILES;
    for (int k = 1; k <= rf.NRF; ++k) {
      if (rf.ROLE(k).trimmed() != role) continue;
      std::string name = rf.NAME(k).trimmed();
      for (const std::string& t : taken)
        if (t == name) return;
      put(name, bytes);
      taken.push_back(name);
    }
  };
  place("the data file", dat);
  place("the save file", save);
  for (const auto& f : fixed) put(f.first, f.second);
  Snapshot inputs;
  const common::RunFiles& rf = common::RUNFILES;
  for (int k = 1; k <= rf.NRF; ++k) {
    std::string name = rf.NAME(k).trimmed();
    std::error_code ec;
    if (rf.USE(k) == common::FILE_INPUT && fs::is_regular_file(name, ec)) {
      inputs.emplace_back(name, get(name));
    }
  }
  reset_state();
  return inputs;
}

// Runs a whole program on the files in the sandbox and checks how it ended: a documented
// status, one line on standard error for a failure and nothing for a success, no "FN2"
// left behind, and every input as it was.
inline void run_and_check(const char* program, void (*body)(), const Snapshot& inputs) {
  reset_state();
  int status = common::run_program(program, body);
  reset_state();
  bool fn2_left = fs::exists("FN2");
  for (const auto& in : inputs) {
    if (get(in.first) != in.second) finding(std::string(program) + " changed its input " + in.first);
  }
  std::string err = Sandbox::get().leave();
  if (!documented(status)) finding(std::string(program) + " exit status " + std::to_string(status));
  if (fn2_left) finding(std::string(program) + " left FN2 behind");
  std::string head = std::string(program) + ": error " + std::to_string(status) + ": ";
  if (status == 0 && !err.empty()) finding("message after a normal end: " + err);
  if (status != 0) {
    bool one_line = err.size() > head.size() && err.compare(0, head.size(), head) == 0 &&
                    err.find('\n') == err.size() - 1;
    if (!one_line) finding("not one message line for status " + std::to_string(status) + ": " + err);
  }
}

}  // namespace fuzz

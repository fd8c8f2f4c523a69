// Runs a program in a fresh temporary directory and reads back what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class RunDir {
 public:
  RunDir() {
    std::string tmpl = (fs::temp_directory_path() / "e2e-XXXXXX").string();
    char* d = mkdtemp(tmpl.data());
    EXPECT_NE(d, nullptr);
    dir_ = tmpl;
  }
  ~RunDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

  // Writes a text file; "\n" in `text` becomes the record end.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream f(dir_ / name, std::ios::binary);
    f << text;
  }
  // Copies every file of the bundled example into the directory.
  void copy_examples() const {
    for (const auto& e : fs::directory_iterator(EXAMPLES_DIR))
      fs::copy_file(e.path(), dir_ / e.path().filename());
  }
  bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
  std::string read(const std::string& name) const { return slurp(dir_ / name); }

  // Runs `exe` in the directory with standard input from `input` (empty: /dev/null);
  // `args`, quoted as the shell needs, follow the program's name.
  RunResult run(const std::string& exe, const std::string& input = "",
                const std::string& args = "") const {
    std::string in = "/dev/null";
    if (!input.empty()) {
      write(".stdin", input);
      in = ".stdin";
    }
    std::string cmd = "cd '" + dir_.string() + "' && '" + exe + "' " + args + " < " + in +
                      " > .stdout 2> .stderr";
    int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = read(".stdout");
    r.err = read(".stderr");
    return r;
  }

  static std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  fs::path dir_;
};

// Puts a non-empty directory where the scratch file "FN2" would be, so that any attempt
// to create or open it fails.
inline void block_scratch(const RunDir& d) {
  fs::create_directory(d.path() / "FN2");
  std::ofstream(d.path() / "FN2" / "keep") << "x";
}

// Turns "\n" line ends into the CR LF that every written record ends with.
inline std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace e2e

// SHEET_VIEWER: draws the sheet scripts of a map as one SVG picture.
//   SHEET_VIEWER [-o PICTURE.svg] [--columns NX] SCRIPT...
// Without -o the picture goes to standard output. A failure ends the run with one line
// on standard error and the error's number as exit status; the picture is written only
// once every script has been read whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "viewer/svg_map.hpp"

namespace {

using common::Failure;

constexpr const char* NAME = "SHEET_VIEWER";
constexpr const char* USAGE = "usage: SHEET_VIEWER [-o PICTURE.svg] [--columns NX] SCRIPT...";
constexpr int ERR_USAGE = 2;

struct Usage {
  std::string what;
};

struct Args {
  std::string out;  // empty: standard output
  int columns = 0;
  std::vector<std::string> scripts;
};

int columns_value(const std::string& v) {
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9' || n > viewer::MAXSHEETS) throw Usage{"--columns takes 1 to 54"};
    n = n * 10 + (c - '0');
  }
  if (v.empty() || n < 1 || n > viewer::MAXSHEETS) throw Usage{"--columns takes 1 to 54"};
  return n;
}

Args parse(int argc, char** argv) {
  Args a;
  bool names_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    if (!names_only && (s == "-o" || s == "--columns")) {
      if (i + 1 == argc) throw Usage{s + " needs a value"};
      const std::string v = argv[++i];
      if (s == "-o") {
        if (v.empty()) throw Failure(common::ERR_EMPTY_NAME, "the picture's name (-o)");
        a.out = v;
      } else {
        a.columns = columns_value(v);
      }
    } else if (!names_only && s == "--") {
      names_only = true;
    } else if (!names_only && s.size() > 1 && s[0] == '-') {
      throw Usage{"unknown option \"" + s + "\""};
    } else {
      if (s.empty()) throw Failure(common::ERR_EMPTY_NAME, "a script's name");
      a.scripts.push_back(s);
    }
  }
  if (a.scripts.empty()) throw Usage{"no script given"};
  return a;
}

// No script is ever written over: the picture may not be one of them.
void refuse_input_as_output(const Args& a) {
  struct stat o {};
  if (a.out.empty() || stat(a.out.c_str(), &o) != 0) return;
  for (const std::string& s : a.scripts) {
    struct stat i {};
    if (stat(s.c_str(), &i) == 0 && i.st_dev == o.st_dev && i.st_ino == o.st_ino) {
      throw Failure(common::ERR_SAME_FILE,
                    "the picture would be written over the script \"" + s + "\"", a.out);
    }
  }
}

// A picture whose writing failed is not left half-written: a regular file that the name
// itself leads to (not through a link) is removed, one reached through a link emptied.
// A device or pipe is left alone.
void drop_picture(std::FILE* f, const std::string& name) {
  struct stat opened {}, named {};
  if (fstat(fileno(f), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
  if (lstat(name.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
    std::remove(name.c_str());
  } else if (ftruncate(fileno(f), 0) != 0) {
    // Nothing more can be done; the failure reported names the file.
  }
}

int run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s\n", USAGE);
    return 0;
  }
  const Args a = parse(argc, argv);
  refuse_input_as_output(a);
  static viewer::MapFigures map;  // 54 sheets' figures: kept out of the stack
  viewer::measure_map(a.scripts.data(), static_cast<int>(a.scripts.size()), a.columns, map);
  if (a.out.empty()) {
    viewer::write_svg(a.scripts.data(), map, stdout, "standard output");
    return 0;
  }
  std::FILE* f = std::fopen(a.out.c_str(), "wb");
  if (f == nullptr) throw Failure(common::ERR_OPEN, std::strerror(errno), a.out);
  try {
    viewer::write_svg(a.scripts.data(), map, f, a.out);
  } catch (...) {
    drop_picture(f, a.out);
    std::fclose(f);
    throw;
  }
  if (std::fclose(f) != 0) throw Failure(common::ERR_WRITE, std::strerror(errno), a.out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A picture piped to a reader that goes away, or beyond the file-size limit, fails as a
  // write (error 14), not by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s\n", common::failure_line(NAME, f).c_str());
    return f.number();
  } catch (const Usage& u) {
    std::fprintf(stderr, "%s: error %d: %s; %s\n", NAME, ERR_USAGE,
                 common::escape_unprintable(u.what).c_str(), USAGE);
    return ERR_USAGE;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: error %d: %s\n", NAME, common::ERR_INTERNAL, "out of memory");
    return common::ERR_INTERNAL;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: error %d: %s: %s\n", NAME, common::ERR_INTERNAL,
                 common::error_text(common::ERR_INTERNAL),
                 common::escape_unprintable(e.what()).c_str());
    return common::ERR_INTERNAL;
  }
}

#include "common/run_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/areas.hpp"
#include "common/failure.hpp"

namespace common {

namespace {

namespace fs = std::filesystem;

struct Identity {
  bool exists = false;
  bool device = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;
};

Identity identify(const std::string& name) {
  Identity id;
  struct stat st;
  if (stat(name.c_str(), &st) == 0) {
    id.exists = true;
    id.device = S_ISCHR(st.st_mode);
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  std::error_code ec;
  fs::path p = fs::absolute(name, ec);
  if (ec) p = name;
  fs::path c = fs::weakly_canonical(p, ec);
  id.path = (ec ? p.lexically_normal() : c).string();
  return id;
}

bool same_file(const Identity& a, const Identity& b) {
  if (a.device || b.device) return false;
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  return a.path == b.path;
}

}  // namespace

void REGISTER_FILE(std::string_view role, std::string_view name, int use) {
  RunFiles& rf = RUNFILES;
  Text r(role), n(name);
  if (n.trimmed().empty()) return;
  for (int k = 1; k <= rf.NRF; ++k) {
    if (rf.ROLE(k) == r) {
      rf.NAME(k) = n;
      rf.USE(k) = use;
      return;
    }
  }
  if (rf.NRF == MAXRF) throw Failure(ERR_INTERNAL, "more files than the run can keep track of");
  ++rf.NRF;
  rf.ROLE(rf.NRF) = r;
  rf.NAME(rf.NRF) = n;
  rf.USE(rf.NRF) = use;
}

void CHECK_FILES() {
  RunFiles& rf = RUNFILES;
  static Identity ids[MAXRF + 1];
  for (int k = 1; k <= rf.NRF; ++k) ids[k] = identify(rf.NAME(k).trimmed());
  for (int j = 2; j <= rf.NRF; ++j) {
    for (int i = 1; i < j; ++i) {
      if (rf.USE(i) != FILE_OUTPUT && rf.USE(j) != FILE_OUTPUT) continue;
      if (!same_file(ids[i], ids[j])) continue;
      int out = rf.USE(j) == FILE_OUTPUT ? j : i;
      int other = out == j ? i : j;
      throw Failure(ERR_SAME_FILE,
                    rf.ROLE(out).trimmed() + " is the same file as " + rf.ROLE(other).trimmed() +
                        " \"" + rf.NAME(other).trimmed() + "\"",
                    rf.NAME(out).trimmed());
    }
  }
}

void REGISTER_SHEET_SCRIPTS(const Array1<Text, MAXSHT>& NAMES, int NSHT) {
  for (int k = 1; k <= NSHT && k <= MAXSHT; ++k) {
    REGISTER_FILE("sheet script " + std::to_string(k), NAMES(k).view(), FILE_OUTPUT);
  }
  CHECK_FILES();
}

}  // namespace common

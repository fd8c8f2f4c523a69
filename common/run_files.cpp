/*
 * Keeps the run's table of files in RUNFILES, each entry a role, a name and a use, and compares
 * the entries so that no output shares its file with another registered file. REGISTER_FILE adds
 * an entry or replaces one by role. CHECK_FILES identifies every entry once, by stat and by the
 * path RESOLVED_PATH walks to, then tests each pair that holds an output. REGISTER_SHEET_SCRIPTS
 * registers names learned later and checks the whole table again.
 */
#include "common/run_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/areas.hpp"
#include "common/failure.hpp"

namespace common {

namespace {

namespace fs = std::filesystem;

// What identify learns of a name: device and inode when stat succeeds, and always the resolved
// path, which decides when either file is missing.
struct Identity {
  bool exists = false;
  bool device = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;
};

// The system's limit on the symbolic links met in resolving one name.
constexpr int kMaxLinks = 40;

// Pushes the components of `p` onto `todo` so that the first comes off first.
void push_components(std::vector<fs::path>& todo, const fs::path& p) {
  // The components are appended in order, then that new stretch is reversed, so a/b/c leaves a on
  // top and it is walked first.
  const std::size_t at = todo.size();
  for (const fs::path& c : p) todo.push_back(c);
  std::reverse(todo.begin() + static_cast<std::ptrdiff_t>(at), todo.end());
}

Identity identify(const std::string& name) {
  Identity id;
  struct stat st;
  if (stat(name.c_str(), &st) == 0) {
    id.exists = true;
    id.device = S_ISCHR(st.st_mode);
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  id.path = RESOLVED_PATH(name);
  return id;
}

bool same_file(const Identity& a, const Identity& b) {
  if (a.device || b.device) return false;
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  return a.path == b.path;
}

}  // namespace

std::string RESOLVED_PATH(std::string_view name) {
  std::error_code ec;
  fs::path start = fs::absolute(fs::path(name), ec);
  if (ec) start = fs::path(name);
  if (!start.is_absolute()) return start.lexically_normal().string();
  // ".." is walked as the system walks it: from where the links before it led.
  const std::string own = start.lexically_normal().string();
  // Components still to walk, the next on top; `done` is the path walked so far, with
  // every link on it followed.
  std::vector<fs::path> todo;
  push_components(todo, start.relative_path());
  fs::path done = start.root_path();
  int links = 0;
  while (!todo.empty()) {
    const fs::path c = todo.back();
    todo.pop_back();
    if (c.empty() || c == ".") continue;
    // The last component of done, whose links are already followed, is dropped, so link/.. leads
    // to the parent of the link's target, not back to where the link lies.
    if (c == "..") {
      done = done.parent_path();
      continue;
    }
    fs::path next = done / c;
    struct stat st;
    if (lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return own;  // a loop: the name stands for itself
      char buf[PATH_MAX];
      const ssize_t n = readlink(next.c_str(), buf, sizeof buf);
      if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf) return own;
      const fs::path target(std::string(buf, static_cast<std::size_t>(n)));
      // An absolute target restarts from the root; a relative one goes on from done, the link's
      // folder, and its components are walked before the rest of the name.
      if (target.is_absolute()) done = target.root_path();
      push_components(todo, target.relative_path());
      continue;
    }
    done = std::move(next);
  }
  return done.string();
}

bool SAME_FILE(std::string_view a, std::string_view b) {
  return same_file(identify(std::string(a)), identify(std::string(b)));
}

void REGISTER_FILE(std::string_view role, std::string_view name, int use) {
  RunFiles& rf = RUNFILES;
  Text r(role), n(name);
  // A name of only blanks leaves any earlier entry of the role as it was.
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
      // A pair of two inputs is skipped.
      if (rf.USE(i) != FILE_OUTPUT && rf.USE(j) != FILE_OUTPUT) continue;
      if (!same_file(ids[i], ids[j])) continue;
      // The output named in the message is the later one of the pair when both are outputs.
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

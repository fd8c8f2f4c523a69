#include "common/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/capacities.hpp"
#include "common/failure.hpp"

namespace common {

namespace {

std::string sys_detail() { return std::strerror(errno); }

std::FILE* open_unknown(const std::string& name, bool& read_only) {
  if (name.empty()) throw Failure(ERR_EMPTY_NAME, "", name);
  read_only = false;
  errno = 0;
  std::FILE* f = std::fopen(name.c_str(), "r+b");
  if (f == nullptr && errno == ENOENT) f = std::fopen(name.c_str(), "w+b");
  if (f == nullptr && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    f = std::fopen(name.c_str(), "rb");  // an input file we may not write is still readable
    read_only = f != nullptr;
  }
  if (f == nullptr) throw Failure(ERR_OPEN, sys_detail(), name);
  return f;
}

// A file that is opened for its use alone: neither a regular file nor a directory (which
// fails to open as a regular file does).
bool is_special(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

// Opens the special file `name` for `access` alone (see Access). Opening a FIFO waits for
// the other end as the system makes it wait, except to keep a file that is never used.
std::FILE* open_special(const std::string& name, Access access, bool& read_only) {
  int flags = O_NOCTTY | O_CLOEXEC;
  const char* mode = "rb";
  switch (access) {
    case Access::READ: flags |= O_RDONLY; break;
    case Access::WRITE: flags |= O_WRONLY; mode = "wb"; break;
    case Access::OPEN_ONLY: flags |= O_RDONLY | O_NONBLOCK; break;
    case Access::READ_WRITE: flags |= O_RDWR; mode = "r+b"; break;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw Failure(ERR_OPEN, sys_detail(), name);
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    throw Failure(ERR_OPEN, std::strerror(e), name);
  }
  read_only = access == Access::READ || access == Access::OPEN_ONLY;
  return f;
}

// A text file for `access`: a special file for its use alone, anything else (a regular
// file, or none yet) with status "unknown". A special file that takes the name between
// the look at it and the opening is opened again, for its use.
std::FILE* open_text(const std::string& name, Access access, bool& read_only) {
  if (name.empty()) throw Failure(ERR_EMPTY_NAME, "", name);
  struct stat st;
  if (access != Access::READ_WRITE && stat(name.c_str(), &st) == 0 && is_special(st.st_mode)) {
    return open_special(name, access, read_only);
  }
  std::FILE* f = open_unknown(name, read_only);
  if (access != Access::READ_WRITE && fstat(fileno(f), &st) == 0 && is_special(st.st_mode)) {
    std::fclose(f);
    return open_special(name, access, read_only);
  }
  return f;
}

bool is_regular(std::FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

std::string trim_name(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string(name.substr(0, n));
}

}  // namespace

// ---------------------------------------------------------------- TextFile

namespace {

// The text files read from in this run, so that no output is written over one of them.
constexpr int kMaxInputs = 32;
const TextFile* g_inputs[kMaxInputs] = {};

void note_input(const TextFile* f) {
  for (const TextFile*& slot : g_inputs) {
    if (slot == f) return;
  }
  for (const TextFile*& slot : g_inputs) {
    if (slot == nullptr) {
      slot = f;
      return;
    }
  }
}

void forget_input(const TextFile* f) {
  for (const TextFile*& slot : g_inputs)
    if (slot == f) slot = nullptr;
}

}  // namespace

void refuse_input_overwrite(const std::string& name, const TextFile* self) {
  for (const TextFile* in : g_inputs) {
    if (in == nullptr || in == self || !in->is_open() || in->name().empty()) continue;
    std::error_code ec;
    if (std::filesystem::equivalent(name, in->name(), ec)) {
      throw Failure(ERR_SAME_FILE, "it is the input file \"" + in->name() + "\"", name);
    }
  }
}

TextFile::~TextFile() {
  forget_input(this);
  if (f_ != nullptr && !std_stream_) std::fclose(f_);
}

void TextFile::open(std::string_view name, Access access) {
  close();
  name_ = trim_name(name);
  f_ = open_text(name_, access, read_only_);
  seekable_ = is_regular(f_);
  input_ = false;
  forget_input(this);
  std_stream_ = false;
  record_ = 0;
  cut_ = false;
  writing_ = false;
  at_start_ = true;
}

void TextFile::bind_stdout() {
  close();
  f_ = stdout;
  name_ = "standard output";
  std_stream_ = true;
  seekable_ = false;
  cut_ = true;
}

void TextFile::bind_stdin() {
  close();
  f_ = stdin;
  name_ = "standard input";
  std_stream_ = true;
  seekable_ = false;
  cut_ = true;
}

bool TextFile::next_record(std::string& line) {
  if (f_ == nullptr) throw Failure(ERR_READ, "file is not open", name_);
  if (writing_) {
    if (seekable_) std::fseek(f_, 0, SEEK_CUR);
    writing_ = false;
  }
  if (!input_ && !std_stream_) {
    input_ = true;
    note_input(this);
  }
  line.clear();
  // Character by character, so that a record may hold any byte, NUL included. At most
  // MAXREC characters and the CR of a CR LF are kept: a longer record is refused as soon
  // as its next character comes, so that one without an end fails at once.
  constexpr std::size_t keep = static_cast<std::size_t>(MAXREC) + 1;
  bool got = false;
  int c = at_start_ ? skip_mark(line, got) : getc_unlocked(f_);
  for (; c != EOF; c = getc_unlocked(f_)) {
    got = true;
    if (c == '\n') break;
    if (line.size() == line.capacity()) {
      if (line.size() >= keep) refuse_long_record();
      if (2 * line.capacity() < keep) {
        line.reserve(2 * line.capacity());
      } else {  // the last step takes exactly `keep`, where reserve() could double
        std::string whole;
        whole.reserve(keep);
        whole = line;
        line.swap(whole);
      }
    }
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(f_)) throw Failure(ERR_READ, sys_detail(), name_, record_ + 1);
  if (!got) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > static_cast<std::size_t>(MAXREC)) refuse_long_record();
  ++record_;
  return true;
}

// Skips a UTF-8 byte-order mark (EF BB BF) at the start of the file, as editors may put
// there, and returns the character after it. Bytes that begin like a mark but are not one
// are the record's own: they go into `line` and the one that differs is returned.
int TextFile::skip_mark(std::string& line, bool& got) {
  static constexpr int kMark[3] = {0xEF, 0xBB, 0xBF};
  at_start_ = false;
  int n = 0;
  int c = getc_unlocked(f_);
  while (n < 3 && c == kMark[n]) {
    ++n;
    c = getc_unlocked(f_);
  }
  if (n < 3) {
    for (int k = 0; k < n; ++k) line.push_back(static_cast<char>(kMark[k]));
    got = n > 0;
  }
  return c;
}

void TextFile::refuse_long_record() const {
  throw Failure(ERR_VALUE,
                "the record is longer than " + std::to_string(MAXREC) + " characters", name_,
                record_ + 1);
}

void TextFile::rewind() {
  if (f_ == nullptr || std_stream_) return;
  if (!seekable_) throw Failure(ERR_READ, "a pipe or a device cannot be read again", name_);
  if (std::fseek(f_, 0, SEEK_SET) != 0) throw Failure(ERR_READ, sys_detail(), name_);
  std::clearerr(f_);
  record_ = 0;
  cut_ = false;
  writing_ = false;
  at_start_ = true;
}

// The file ends where the first record written starts. Only a regular file has an end
// to move; a pipe or a device is written as a plain stream.
void TextFile::cut() {
  refuse_input_overwrite(name_, this);
  if (seekable_) {
    long pos = std::ftell(f_);
    if (pos < 0 || std::fflush(f_) != 0) throw Failure(ERR_WRITE, sys_detail(), name_);
    std::error_code ec;
    std::filesystem::resize_file(name_, static_cast<std::uintmax_t>(pos), ec);
    if (ec) throw Failure(ERR_WRITE, ec.message(), name_);
  }
  cut_ = true;
}

void TextFile::end_here() {
  if (f_ == nullptr) throw Failure(ERR_WRITE, "file is not open", name_);
  if (read_only_) throw Failure(ERR_WRITE, "file is read-only", name_, record_ + 1);
  if (!writing_ && seekable_) std::fseek(f_, 0, SEEK_CUR);
  writing_ = true;
  at_start_ = false;
  if (!cut_) cut();
}

void TextFile::write_record(std::string_view text) {
  end_here();
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() ||
      std::fwrite("\r\n", 1, 2, f_) != 2) {
    throw Failure(ERR_WRITE, sys_detail(), name_, record_ + 1);
  }
  ++record_;
  if (std_stream_ && std::fflush(f_) != 0) throw Failure(ERR_WRITE, sys_detail(), name_);
}

void TextFile::close(bool keep) {
  if (f_ == nullptr) return;
  if (std_stream_) {
    std::fflush(f_);
    f_ = nullptr;
    std_stream_ = false;
    return;
  }
  int rc = std::fclose(f_);
  f_ = nullptr;
  if (!keep) {
    std::remove(name_.c_str());
  } else if (rc != 0 && cut_ && !std_stream_) {
    throw Failure(ERR_WRITE, sys_detail(), name_);
  }
}

// ---------------------------------------------------------------- DirectFile

namespace {

// The scratch file of this run, for a deletion from a signal handler: its path and
// identity are written before `g_scratch_set` is raised, never changed while it is up.
char g_scratch_path[4096];
dev_t g_scratch_dev = 0;
ino_t g_scratch_ino = 0;
volatile std::sig_atomic_t g_scratch_set = 0;

void arm_scratch(const std::string& path, dev_t dev, ino_t ino) {
  g_scratch_set = 0;
  if (path.size() >= sizeof g_scratch_path) return;
  std::memcpy(g_scratch_path, path.c_str(), path.size() + 1);
  g_scratch_dev = dev;
  g_scratch_ino = ino;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // all is set before it is used
  g_scratch_set = 1;
}

std::string absolute_path(const std::string& name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.string();
}

// Does `path` name, itself and not through a link, the file `dev`/`ino`?
// Async-signal-safe.
bool names_file(const char* path, dev_t dev, ino_t ino) noexcept {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
}

// What a file that is not a regular file is, for a message.
const char* kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

[[noreturn]] void refuse_scratch_kind(const std::string& name, mode_t mode) {
  throw Failure(ERR_SAME_FILE,
                std::string("the scratch file is ") + kind_of(mode) + ", not a regular file",
                name);
}

// Holds off the stop signals while the scratch file is created and its identity noted,
// so that a stop either comes before the file exists or finds it ready to be deleted.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Creates `name` as a new regular file for reading and writing, removing a regular file
// of that name first; never follows a link. Returns the open stream.
std::FILE* create_scratch(const std::string& name, const std::string& path, dev_t& dev,
                          ino_t& ino) {
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) refuse_scratch_kind(name, st.st_mode);
    // Removed, not emptied: a file that another name leads to keeps its contents.
    if (unlink(name.c_str()) != 0 && errno != ENOENT) throw Failure(ERR_OPEN, sys_detail(), name);
  }
  StopSignalsHeld held;
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int e = errno;
    if (e == EEXIST || e == ELOOP) {
      // Something took the name between the removal and the creation.
      if (lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        refuse_scratch_kind(name, st.st_mode);
      }
      throw Failure(ERR_SAME_FILE,
                    "another file took the scratch file's name while it was being created", name);
    }
    throw Failure(ERR_OPEN, std::strerror(e), name);
  }
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    unlink(name.c_str());
    throw Failure(ERR_OPEN, std::strerror(e), name);
  }
  dev = st.st_dev;
  ino = st.st_ino;
  // A stop by a signal from here on deletes it.
  arm_scratch(path, dev, ino);
  std::FILE* f = fdopen(fd, "w+b");
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    g_scratch_set = 0;
    if (names_file(name.c_str(), dev, ino)) unlink(name.c_str());
    throw Failure(ERR_OPEN, std::strerror(e), name);
  }
  return f;
}

}  // namespace

void DELETE_SCRATCH_NOW() noexcept {
  if (g_scratch_set && names_file(g_scratch_path, g_scratch_dev, g_scratch_ino)) {
    unlink(g_scratch_path);
  }
}

void REFUSE_UNSAFE_SCRATCH(std::string_view name) {
  const std::string n = trim_name(name);
  struct stat st;
  if (!n.empty() && lstat(n.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    refuse_scratch_kind(n, st.st_mode);
  }
}

DirectFile::~DirectFile() {
  if (f_ != nullptr) std::fclose(f_);
}

void DirectFile::open(std::string_view name, long values, bool fresh) {
  close();
  name_ = trim_name(name);
  path_ = absolute_path(name_);
  bool read_only = false;
  if (fresh) {
    if (name_.empty()) throw Failure(ERR_EMPTY_NAME, "", name_);
    refuse_input_overwrite(name_, nullptr);
    f_ = create_scratch(name_, path_, dev_, ino_);
  } else {
    f_ = open_unknown(name_, read_only);
    struct stat st;
    if (fstat(fileno(f_), &st) == 0) {
      dev_ = st.st_dev;
      ino_ = st.st_ino;
    }
  }
  if (read_only) {
    std::fclose(f_);
    f_ = nullptr;
    throw Failure(ERR_OPEN, "file is read-only", name_);
  }
  // Records are moved straight between the caller and the system: without a stream
  // buffer a failed write shows at the write itself.
  std::setvbuf(f_, nullptr, _IONBF, 0);
  reclen_ = values;
  // Records of 8 KiB or more start on 4 KiB boundaries (see the header).
  stride_ = values >= 1024 ? (values + 511) / 512 * 512 : values;
}

void DirectFile::check(long rec, long first, long n) const {
  if (f_ == nullptr) throw Failure(ERR_READ, "file is not open", name_);
  if (rec < 1 || first < 1 || n < 0 || first - 1 + n > reclen_) {
    throw Failure(ERR_INTERNAL, "value range outside the record", name_, rec);
  }
}

// Byte offset of value `first` of record `rec`; the last value of a record comes first.
long long DirectFile::place(long rec, long first) const {
  long long k = static_cast<long long>(rec - 1) * stride_ + (first == reclen_ ? 0 : first);
  return k * 8LL;
}

// Values first .. first + n - 1 of one record, all before its last value or that value alone.
void DirectFile::put(long rec, const double* v, long n, long first) {
  long long off = place(rec, first);
  if (std::fseek(f_, static_cast<long>(off), SEEK_SET) != 0) {
    throw Failure(ERR_WRITE, sys_detail(), name_, rec);
  }
  if (std::fwrite(v, sizeof(double), static_cast<std::size_t>(n), f_) !=
      static_cast<std::size_t>(n)) {
    throw Failure(ERR_WRITE, sys_detail(), name_, rec);
  }
}

void DirectFile::get(long rec, double* v, long n, long first) {
  long long off = place(rec, first);
  if (std::fseek(f_, static_cast<long>(off), SEEK_SET) != 0) {
    throw Failure(ERR_READ, sys_detail(), name_, rec);
  }
  std::size_t got = std::fread(v, sizeof(double), static_cast<std::size_t>(n), f_);
  if (got < static_cast<std::size_t>(n)) {
    if (std::ferror(f_)) throw Failure(ERR_READ, sys_detail(), name_, rec);
    std::clearerr(f_);
    for (long k = static_cast<long>(got); k < n; ++k) v[k] = 0.0;  // never written: zero
  }
}

void DirectFile::write(long rec, const double* v, long n, long first) {
  check(rec, first, n);
  if (n > 0 && first - 1 + n == reclen_) {
    put(rec, v + (n - 1), 1, reclen_);
    --n;
  }
  if (n > 0) put(rec, v, n, first);
}

void DirectFile::read(long rec, double* v, long n, long first) {
  check(rec, first, n);
  if (n > 0 && first - 1 + n == reclen_) {
    get(rec, v + (n - 1), 1, reclen_);
    --n;
  }
  if (n > 0) get(rec, v, n, first);
}

void DirectFile::close(bool keep) {
  if (f_ == nullptr) return;
  int rc = std::fclose(f_);
  f_ = nullptr;
  if (!keep) {
    // Only the file that was opened goes; a name that now leads elsewhere stays.
    if (names_file(path_.c_str(), dev_, ino_) && unlink(path_.c_str()) != 0 && errno != ENOENT) {
      const std::string detail = sys_detail();
      g_scratch_set = 0;
      throw Failure(ERR_DELETE, detail, name_);
    }
    g_scratch_set = 0;
  } else {
    g_scratch_set = 0;
    if (rc != 0) throw Failure(ERR_WRITE, sys_detail(), name_);
  }
}

}  // namespace common

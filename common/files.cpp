#include "common/files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::string trim_name(std::string_view name) {
  std::size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string(name.substr(0, n));
}

}  // namespace

// ---------------------------------------------------------------- TextFile

TextFile::~TextFile() {
  if (f_ != nullptr && !std_stream_) std::fclose(f_);
}

void TextFile::open(std::string_view name) {
  close();
  name_ = trim_name(name);
  f_ = open_unknown(name_, read_only_);
  std_stream_ = false;
  record_ = 0;
  cut_ = false;
  writing_ = false;
}

void TextFile::bind_stdout() {
  close();
  f_ = stdout;
  name_ = "standard output";
  std_stream_ = true;
  cut_ = true;
}

void TextFile::bind_stdin() {
  close();
  f_ = stdin;
  name_ = "standard input";
  std_stream_ = true;
  cut_ = true;
}

bool TextFile::next_record(std::string& line) {
  if (f_ == nullptr) throw Failure(ERR_READ, "file is not open", name_);
  if (writing_) {
    std::fseek(f_, 0, SEEK_CUR);
    writing_ = false;
  }
  line.clear();
  // Character by character, so that a record may hold any byte, NUL included.
  bool got = false;
  int c;
  while ((c = getc_unlocked(f_)) != EOF) {
    got = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(f_)) throw Failure(ERR_READ, sys_detail(), name_, record_ + 1);
  if (!got) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++record_;
  return true;
}

void TextFile::rewind() {
  if (f_ == nullptr || std_stream_) return;
  if (std::fseek(f_, 0, SEEK_SET) != 0) throw Failure(ERR_READ, sys_detail(), name_);
  std::clearerr(f_);
  record_ = 0;
  cut_ = false;
  writing_ = false;
}

void TextFile::write_record(std::string_view text) {
  if (f_ == nullptr) throw Failure(ERR_WRITE, "file is not open", name_);
  if (read_only_) throw Failure(ERR_WRITE, "file is read-only", name_, record_ + 1);
  if (!writing_ && !std_stream_) std::fseek(f_, 0, SEEK_CUR);
  writing_ = true;
  if (!cut_) {
    // The file ends where this first record starts. Only a regular file has an end to
    // move; a device or a pipe is written as it is.
    long pos = std::ftell(f_);
    if (pos < 0 || std::fflush(f_) != 0) throw Failure(ERR_WRITE, sys_detail(), name_);
    struct stat st {};
    if (fstat(fileno(f_), &st) != 0) throw Failure(ERR_WRITE, sys_detail(), name_);
    if (S_ISREG(st.st_mode) && ftruncate(fileno(f_), static_cast<off_t>(pos)) != 0) {
      throw Failure(ERR_WRITE, sys_detail(), name_);
    }
    cut_ = true;
  }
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

DirectFile::~DirectFile() {
  if (f_ != nullptr) std::fclose(f_);
}

void DirectFile::open(std::string_view name, long values) {
  close();
  name_ = trim_name(name);
  bool read_only = false;
  f_ = open_unknown(name_, read_only);
  if (read_only) {
    std::fclose(f_);
    f_ = nullptr;
    throw Failure(ERR_OPEN, "file is read-only", name_);
  }
  reclen_ = values;
  if (std::fseek(f_, 0, SEEK_END) != 0) throw Failure(ERR_OPEN, sys_detail(), name_);
  size_ = std::ftell(f_);
}

void DirectFile::flush_written() {
  if (!dirty_) return;
  dirty_ = false;
  if (std::fflush(f_) != 0) throw Failure(ERR_WRITE, sys_detail(), name_);
}

void DirectFile::seek(long rec, long first, long n) {
  if (f_ == nullptr) throw Failure(ERR_READ, "file is not open", name_);
  flush_written();  // a failed write shows as such, not as a failed seek
  if (rec < 1 || first < 1 || n < 0 || first - 1 + n > reclen_) {
    throw Failure(ERR_INTERNAL, "value range outside the record", name_, rec);
  }
  long long off = (static_cast<long long>(rec - 1) * reclen_ + (first - 1)) * 8LL;
  if (std::fseek(f_, static_cast<long>(off), SEEK_SET) != 0) {
    throw Failure(ERR_READ, sys_detail(), name_, rec);
  }
}

void DirectFile::write(long rec, const double* v, long n, long first) {
  seek(rec, first, n);
  dirty_ = true;
  if (std::fwrite(v, sizeof(double), static_cast<std::size_t>(n), f_) !=
      static_cast<std::size_t>(n)) {
    throw Failure(ERR_WRITE, sys_detail(), name_, rec);
  }
  long long end = (static_cast<long long>(rec - 1) * reclen_ + (first - 1) + n) * 8LL;
  if (end > size_) size_ = end;
}

void DirectFile::read(long rec, double* v, long n, long first) {
  seek(rec, first, n);
  long long off = (static_cast<long long>(rec - 1) * reclen_ + (first - 1)) * 8LL;
  long avail = 0;
  if (off < size_) {
    long long bytes = size_ - off;
    avail = bytes / 8 < n ? static_cast<long>(bytes / 8) : n;
  }
  if (avail > 0 &&
      std::fread(v, sizeof(double), static_cast<std::size_t>(avail), f_) !=
          static_cast<std::size_t>(avail)) {
    throw Failure(ERR_READ, std::ferror(f_) ? sys_detail() : "short record", name_, rec);
  }
  for (long k = avail; k < n; ++k) v[k] = 0.0;  // never written: reads as zero
}

void DirectFile::close(bool keep) {
  if (f_ == nullptr) return;
  dirty_ = false;
  int rc = std::fclose(f_);
  f_ = nullptr;
  if (!keep) {
    std::remove(name_.c_str());
  } else if (rc != 0) {
    throw Failure(ERR_WRITE, sys_detail(), name_);
  }
}

}  // namespace common

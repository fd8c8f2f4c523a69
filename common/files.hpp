// Files opened with status "unknown": a missing file is created empty, an existing
// file keeps its contents until the first record written ends it there.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace common {

// What the run does with a text file. A regular file is opened for reading and writing
// whatever its use (and created when missing). A file that is not a regular file (a FIFO,
// a pipe, a device) is opened for its use alone, so that the run never holds the other
// end of a pipe: an input then meets its end once its writer has closed it, and a write
// to an output whose reader has gone fails (ERR_WRITE). Opening a FIFO waits, as the
// system does, until the other end is opened too.
enum class Access {
  READ,        // an input
  WRITE,       // an output
  OPEN_ONLY,   // opened and never read or written: a special file is opened for reading,
               // without waiting for a writer
  READ_WRITE,  // read and written, a special file too (tools and tests)
};

// Sequential text file of records. Reading strips the line end (LF or CR LF) and skips
// a UTF-8 byte-order mark at the very start of the file; writing ends every record with
// CR LF.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // Opens `name` in the working directory for `access`, creating it when missing.
  void open(std::string_view name, Access access = Access::READ_WRITE);
  // Binds the object to standard output or standard input (never closed).
  void bind_stdout();
  void bind_stdin();
  bool is_open() const { return f_ != nullptr; }
  const std::string& name() const { return name_; }

  // Next record into `line`; false at the end of the file. A record longer than MAXREC
  // characters (its line end not counted) is refused (ERR_VALUE) without reading it whole.
  // The first record after opening or rewinding loses a leading byte-order mark (EF BB BF);
  // such bytes anywhere else are data.
  bool next_record(std::string& line);
  // Number of records read since opening or rewinding.
  long record() const { return record_; }
  void rewind();

  // Writes one record and its CR LF. The first write after opening or rewinding
  // cuts the file at the current position, so it holds only what this run wrote.
  void write_record(std::string_view text);
  // Cuts the file at the current position now, as the first write would: an output
  // that receives no record is left empty instead of keeping an earlier run's records.
  void end_here();

  // Closes, keeping or deleting the file. Closing a file that is not open does nothing.
  void close(bool keep = true);

 private:
  std::FILE* f_ = nullptr;
  std::string name_;
  void cut();
  int skip_mark(std::string& line, bool& got);
  [[noreturn]] void refuse_long_record() const;
  long record_ = 0;
  bool std_stream_ = false;
  bool seekable_ = false; // a regular file; a pipe or a device is a plain stream
  bool read_only_ = false;
  bool input_ = false;    // read from in this run: no other file may write over it
  bool cut_ = false;      // the file has been cut at the first write
  bool writing_ = false;  // last operation was a write
  bool at_start_ = false; // nothing read or written since opening or rewinding
};

// Refuses (ERR_SAME_FILE) to write `name` when it is a file that this run reads from
// through another open TextFile than `self`: no input file is ever written over.
void refuse_input_overwrite(const std::string& name, const TextFile* self);

// Direct-access binary file of fixed-length records of doubles, addressed by record
// number from 1. A record may be written in pieces; values never written read as 0.0.
// Records follow one another in the file, and within a record its last value is kept
// first: a long record written only at its head and its end (a row and its right-hand
// side) then fills one short stretch, and the rest stays a hole of a sparse file,
// taking no room on disk. Records of 8 KiB or more start on 4 KiB boundaries, so that
// such a stretch takes no more disk blocks than its length needs.
class DirectFile {
 public:
  DirectFile() = default;
  DirectFile(const DirectFile&) = delete;
  DirectFile& operator=(const DirectFile&) = delete;
  ~DirectFile();

  // Opens `name` (created when missing, contents kept) with records of `values` doubles.
  // With `fresh` the file is this run's own scratch, created new so that only what this
  // run writes can be read back: a regular file of that name is removed first (never
  // emptied in place, as another name may lead to it), and the creation neither follows
  // a symbolic link nor takes over a file that appears meanwhile. A name that is not a
  // regular file (a symbolic link, dangling or not, a directory, a FIFO, a device) is
  // refused (ERR_SAME_FILE) and left as it is.
  void open(std::string_view name, long values, bool fresh = false);
  bool is_open() const { return f_ != nullptr; }
  const std::string& name() const { return name_; }
  long record_values() const { return reclen_; }

  // Writes n values into record `rec` from value position `first` (1-based) on.
  void write(long rec, const double* v, long n, long first = 1);
  // Reads n values of record `rec` from value position `first` on.
  void read(long rec, double* v, long n, long first = 1);

  // Closes, keeping or deleting the file. Deleting removes the name only while it still
  // leads to the file that was opened (same device and inode, not through a link), so
  // that nothing else that took the name meanwhile is ever removed. A file that cannot
  // be deleted is refused (ERR_DELETE); one that is already gone or replaced is not.
  void close(bool keep = true);

 private:
  void check(long rec, long first, long n) const;
  long long place(long rec, long first) const;
  void put(long rec, const double* v, long n, long first);
  void get(long rec, double* v, long n, long first);
  std::FILE* f_ = nullptr;
  std::string name_;
  std::string path_;  // absolute path, for the deletion wherever the process stands then
  dev_t dev_ = 0;     // the file opened, which is the only one deleted under its name
  ino_t ino_ = 0;
  long reclen_ = 0;
  long stride_ = 0;  // values from the start of one record to the next
};

// Deletes the scratch file that is open in this run, if any, and only while its name
// still leads to the file the run created. Async-signal-safe: the path and the file's
// identity were prepared when the file was created.
void DELETE_SCRATCH_NOW() noexcept;

// Refuses (ERR_SAME_FILE) a scratch file `name` that exists and is not a regular file:
// a symbolic link (dangling or not), a directory, a FIFO, a device or a socket. The run
// writes its scratch file only into a file of its own, never through such a name.
void REFUSE_UNSAFE_SCRATCH(std::string_view name);

}  // namespace common

// Text files and the direct-access file: opening with status "unknown", reading and
// writing records, rewinding, closing, and their failures.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

#include "common/capacities.hpp"
#include "common/failure.hpp"
#include "common/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using common::DirectFile;
using common::Failure;
using common::TextFile;

class FilesTest : public test_support::TempDirTest {
 protected:
  static std::vector<std::string> records(TextFile& f) {
    std::vector<std::string> out;
    std::string line;
    while (f.next_record(line)) out.push_back(line);
    return out;
  }
};

// Runs `body` and returns the number of the Failure it throws (0 when none), checking
// that the failure names `file`.
template <class Body>
int failure_of(Body body, const std::string& file) {
  try {
    body();
  } catch (const Failure& e) {
    EXPECT_EQ(e.file(), file) << e.what();
    if (!file.empty()) {
      EXPECT_NE(std::string(e.what()).find("\"" + file + "\""), std::string::npos) << e.what();
    }
    return e.number();
  }
  return 0;
}

TEST_F(FilesTest, MissingFileIsCreatedEmpty) {
  TextFile f;
  f.open("new.dat");
  EXPECT_TRUE(exists("new.dat"));
  std::string line;
  EXPECT_FALSE(f.next_record(line));
  f.close();
  EXPECT_EQ(get("new.dat"), "");
}

TEST_F(FilesTest, FileOnlyOpenedOrReadKeepsItsContents) {
  put("in.dat", "one\r\ntwo\r\nthree\r\n");
  TextFile f;
  f.open("in.dat");
  std::string line;
  ASSERT_TRUE(f.next_record(line));
  EXPECT_EQ(line, "one");
  f.close();
  EXPECT_EQ(get("in.dat"), "one\r\ntwo\r\nthree\r\n");
  f.open("in.dat");
  f.close();
  EXPECT_EQ(get("in.dat"), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(FilesTest, FirstRecordWrittenEndsTheFileThere) {
  const std::string old = "an old record that is longer\r\nand another\r\nand a third\r\n";
  {
    put("out.dat", old);
    TextFile f;
    f.open("out.dat");
    f.write_record("new");
    f.write_record("");
    f.close();
    EXPECT_EQ(get("out.dat"), "new\r\n\r\n");
  }
  {
    // Written after one record read: the file keeps that record and ends after the new.
    put("out.dat", old);
    TextFile f;
    f.open("out.dat");
    std::string line;
    ASSERT_TRUE(f.next_record(line));
    f.write_record("x");
    f.close();
    EXPECT_EQ(get("out.dat"), "an old record that is longer\r\nx\r\n");
  }
}

TEST_F(FilesTest, RewindReadsAgainAndWritesFromTheStart) {
  TextFile f;
  f.open("out.dat");
  f.write_record("1");
  f.write_record("2");
  f.write_record("3");
  EXPECT_EQ(f.record(), 3);
  std::string line;
  EXPECT_FALSE(f.next_record(line));  // at the end of what was written
  f.rewind();
  EXPECT_EQ(f.record(), 0);
  EXPECT_EQ(records(f), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(f.record(), 3);
  f.rewind();
  ASSERT_TRUE(f.next_record(line));
  EXPECT_EQ(f.record(), 1);
  f.rewind();
  f.write_record("only");
  f.close();
  EXPECT_EQ(get("out.dat"), "only\r\n");
}

TEST_F(FilesTest, RecordEndsAreStripped) {
  const std::string longrec = std::string(5000, 'z') + "|" + std::string(5000, 'y');
  put("in.dat", std::string("crlf\r\nlf\n\n\r\n  blanks kept  \r\n") + longrec + "\r\n" +
                    std::string("nul\0inside", 10) + "\nlast without end");
  TextFile f;
  f.open("in.dat");
  EXPECT_EQ(records(f), (std::vector<std::string>{"crlf", "lf", "", "", "  blanks kept  ", longrec,
                                                  std::string("nul\0inside", 10),
                                                  "last without end"}));
  EXPECT_EQ(f.record(), 8);
}

// A UTF-8 byte-order mark is skipped at the very start of the file, again after a rewind;
// a mark anywhere else, and bytes that only begin like one, are data.
TEST_F(FilesTest, ByteOrderMarkAtTheStartIsSkipped) {
  const std::string m = "\xEF\xBB\xBF";
  struct Case {
    std::string bytes;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {m + "one\r\ntwo\n", {"one", "two"}},
      {m, {}},                       // a file of the mark alone is empty
      {m + "\r\n", {""}},
      {m + m + "x\n", {m + "x"}},    // only the first mark goes
      {"one\n" + m + "two\n", {"one", m + "two"}},
      {"x" + m + "\n", {"x" + m}},
      {"\xEF\xBBx\n", {"\xEF\xBBx"}},
      {"\xEF\n\n", {"\xEF", ""}},
      {"\xEF\xBB", {"\xEF\xBB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put("in.dat", c.bytes);
    TextFile f;
    f.open("in.dat", common::Access::READ);
    EXPECT_EQ(records(f), c.records);
    EXPECT_EQ(f.record(), static_cast<long>(c.records.size()));
    f.rewind();
    EXPECT_EQ(records(f), c.records);
  }
}

// Records of up to MAXREC characters (line end not counted) are read, and no more than
// that is kept; a longer one is refused at the character that passes the limit.
TEST_F(FilesTest, RecordsUpToTheLimitAreRead) {
  const std::size_t limit = static_cast<std::size_t>(common::MAXREC);
  const std::string a(limit, 'a'), b(limit, 'b'), c(limit, 'c');
  put("in.dat", "short\n" + a + "\n" + b + "\r\n" + c);
  TextFile f;
  f.open("in.dat");
  std::string line;
  std::vector<std::string> got;
  while (f.next_record(line)) {
    got.push_back(line);
    EXPECT_LE(line.capacity(), limit + 1);
  }
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1], a);
  EXPECT_EQ(got[2], b);
  EXPECT_EQ(got[3], c);
}

TEST_F(FilesTest, RecordBeyondTheLimitIsRefused) {
  const std::size_t limit = static_cast<std::size_t>(common::MAXREC);
  const std::string over(limit + 1, 'x');
  // Over by one with a LF, with a CR LF, at the end of the file; a CR inside the record
  // is a character like any other.
  for (const std::string& tail :
       {over + "\nnext\n", over + "\r\nnext\n", over, std::string(limit, 'x') + "\rx\n"}) {
    SCOPED_TRACE(tail.size());
    put("in.dat", "short\n" + tail);
    TextFile f;
    f.open("in.dat");
    std::string line;
    ASSERT_TRUE(f.next_record(line));
    try {
      f.next_record(line);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_STREQ(e.what(),
                   ("error 13: malformed value: file \"in.dat\", record 2: the record is longer "
                    "than " + std::to_string(limit) + " characters").c_str());
    }
    EXPECT_LE(line.capacity(), limit + 1);
  }
}

TEST_F(FilesTest, CloseKeepsOrDeletes) {
  TextFile f;
  f.close();  // not open: nothing happens
  f.open("keep.dat");
  f.write_record("k");
  f.close(true);
  f.close(true);
  EXPECT_EQ(get("keep.dat"), "k\r\n");
  f.open("gone.dat");
  f.write_record("g");
  f.close(false);
  EXPECT_FALSE(exists("gone.dat"));
  EXPECT_FALSE(f.is_open());
}

TEST_F(FilesTest, NamesLoseTrailingBlanks) {
  TextFile f;
  f.open(std::string("named.dat") + std::string(71, ' '));
  EXPECT_EQ(f.name(), "named.dat");
  f.write_record("n");
  f.close();
  EXPECT_EQ(get("named.dat"), "n\r\n");
}

TEST_F(FilesTest, EmptyNameIsRefused) {
  for (const std::string& name : {std::string(), std::string(80, ' ')}) {
    TextFile t;
    EXPECT_EQ(failure_of([&] { t.open(name); }, ""), common::ERR_EMPTY_NAME);
    EXPECT_FALSE(t.is_open());
    DirectFile d;
    EXPECT_EQ(failure_of([&] { d.open(name, 4); }, ""), common::ERR_EMPTY_NAME);
    EXPECT_FALSE(d.is_open());
  }
}

TEST_F(FilesTest, FileThatCannotBeOpenedFails) {
  ASSERT_EQ(mkdir("adir", 0755), 0);
  TextFile t;
  EXPECT_EQ(failure_of([&] { t.open("adir"); }, "adir"), common::ERR_OPEN);
  EXPECT_EQ(failure_of([&] { t.open("nodir/x.dat"); }, "nodir/x.dat"), common::ERR_OPEN);
  DirectFile d;
  EXPECT_EQ(failure_of([&] { d.open("adir", 4); }, "adir"), common::ERR_OPEN);
}

TEST_F(FilesTest, ReadOnlyFileCanBeReadButNotWritten) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  put("ro.dat", "1 2\r\n");
  ASSERT_EQ(chmod("ro.dat", 0444), 0);
  TextFile f;
  f.open("ro.dat");
  std::string line;
  ASSERT_TRUE(f.next_record(line));
  EXPECT_EQ(line, "1 2");
  EXPECT_EQ(failure_of([&] { f.write_record("x"); }, "ro.dat"), common::ERR_WRITE);
  f.close();
  EXPECT_EQ(get("ro.dat"), "1 2\r\n");
}

// Lowers the limit on the size of the files that this process writes, so that a write
// beyond it fails (EFBIG) as on a full disk; restores it at the end.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &lim) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
  bool ok_ = false;
};

TEST_F(FilesTest, FailedTextWriteNamesTheFile) {
  TextFile f;
  f.open("out.dat");
  FileSizeLimit limit(1000);
  ASSERT_TRUE(limit.ok());
  int number = failure_of(
      [&] {
        for (int k = 0; k < 20; ++k) f.write_record(std::string(79, 'x'));
        f.close();
      },
      "out.dat");
  EXPECT_EQ(number, common::ERR_WRITE);
}

TEST_F(FilesTest, DirectRecordsByNumber) {
  DirectFile d;
  d.open("FN2", 4);
  EXPECT_EQ(d.record_values(), 4);
  const double r3[] = {3.5, -1e300, 0.1, 4.0};
  const double r1[] = {1.0, 2.0};
  d.write(3, r3, 4);
  d.write(1, r1, 2, 2);  // values 2 and 3 of record 1
  double v[4] = {9, 9, 9, 9};
  d.read(3, v, 4);
  EXPECT_EQ(std::vector<double>(v, v + 4), std::vector<double>(r3, r3 + 4));
  d.read(1, v, 4);
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{0.0, 1.0, 2.0, 0.0}));
  d.read(2, v, 4);  // never written, before the last record written
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
  v[0] = v[1] = 9;
  d.read(7, v, 2, 3);  // beyond the end of the file
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 0.0);
  d.write(3, r1, 1, 4);  // rewrite a single value
  d.read(3, v, 4);
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{3.5, -1e300, 0.1, 1.0}));
  d.close(true);
  EXPECT_EQ(get("FN2").size(), 3u * 4 * 8);
}

TEST_F(FilesTest, DirectFileKeepsItsContentsUntilDeleted) {
  DirectFile d;
  d.open("FN2", 3);
  const double r[] = {1.0, 2.0, 3.0};
  d.write(2, r, 3);
  d.close(true);
  d.open("FN2", 3);  // status "unknown": an existing file is opened with its contents
  double v[3] = {};
  d.read(2, v, 3);
  EXPECT_EQ(v[2], 3.0);
  d.close(false);
  EXPECT_FALSE(exists("FN2"));
  d.close(false);  // not open: nothing happens
}

TEST_F(FilesTest, DirectRecordsBeyondFourGigabytes) {
  DirectFile d;
  d.open("FN2", 1 << 20);  // 8 MiB records; the file stays sparse
  const long rec = 600;    // starts near 4.7 GiB
  const double v[] = {6.25, -7.5};
  d.write(rec, v, 2, (1 << 20) - 1);
  double w[3] = {9, 9, 9};
  d.read(rec, w, 3, (1 << 20) - 2);
  EXPECT_EQ(w[0], 0.0);
  EXPECT_EQ(w[1], 6.25);
  EXPECT_EQ(w[2], -7.5);
  d.read(1, w, 1);
  EXPECT_EQ(w[0], 0.0);
  d.close(false);
}

TEST_F(FilesTest, FailedDirectWriteNamesTheFile) {
  FileSizeLimit limit(1 << 16);
  ASSERT_TRUE(limit.ok());
  {
    // A record larger than any buffer fails at once.
    std::vector<double> big(1 << 14, 1.0);
    DirectFile d;
    d.open("FN2", static_cast<long>(big.size()));
    EXPECT_EQ(failure_of([&] { d.write(2, big.data(), static_cast<long>(big.size())); }, "FN2"),
              common::ERR_WRITE);
    d.close(false);
  }
  // A small record beyond the limit fails at the latest when the file is next used or
  // closed.
  const double v[] = {1.0, 2.0};
  for (int then = 0; then < 2; ++then) {
    SCOPED_TRACE(then == 0 ? "then read" : "then closed");
    DirectFile d;
    d.open("FN2", 2);
    double w[2];
    int number = failure_of(
        [&] {
          d.write(5000, v, 2);
          if (then == 0) d.read(1, w, 2);
          d.close(true);
        },
        "FN2");
    EXPECT_EQ(number, common::ERR_WRITE);
    d.close(false);
  }
}

}  // namespace

namespace {

// The scratch file is created as a new file of the run's own: a name that is a link or
// another special file is refused and left as it is; a regular file of that name is
// removed, not written into, so that a file another name leads to keeps its contents.
TEST_F(FilesTest, FreshDirectFileIsANewFileOfItsOwn) {
  struct Case {
    const char* what;
    void (*plant)();
  };
  for (Case c : {Case{"link to a file", [] { ASSERT_EQ(symlink("mine", "FN2"), 0); }},
                 Case{"dangling link", [] { ASSERT_EQ(symlink("sub/rows", "FN2"), 0); }},
                 Case{"FIFO", [] { ASSERT_EQ(mkfifo("FN2", 0666), 0); }}}) {
    SCOPED_TRACE(c.what);
    put("mine", "the user's own\n");
    ASSERT_EQ(mkdir("sub", 0777), 0);
    c.plant();
    DirectFile d;
    EXPECT_EQ(failure_of([&] { d.open("FN2", 3, true); }, "FN2"), common::ERR_SAME_FILE);
    EXPECT_FALSE(d.is_open());
    EXPECT_EQ(get("mine"), "the user's own\n");
    EXPECT_FALSE(exists("sub/rows"));
    struct stat st;
    EXPECT_EQ(lstat("FN2", &st), 0);  // left in place
    ASSERT_EQ(unlink("FN2"), 0);
    ASSERT_EQ(rmdir("sub"), 0);
  }
  // A hard link: the name goes, the file it shared stays as it was.
  ASSERT_EQ(link("mine", "FN2"), 0);
  DirectFile d;
  d.open("FN2", 3, true);
  const double r[] = {1.0, 2.0, 3.0};
  d.write(1, r, 3);
  double v[3] = {};
  d.read(1, v, 3);
  EXPECT_EQ(v[2], 3.0);
  EXPECT_EQ(get("mine"), "the user's own\n");
  d.close(false);
  EXPECT_FALSE(exists("FN2"));
  EXPECT_EQ(get("mine"), "the user's own\n");
}

// Deleting, at the end of a run or on a stop by a signal, removes the name only while it
// still leads to the file that was created: whatever took the name meanwhile stays.
TEST_F(FilesTest, DeletionRemovesOnlyTheFileThatWasCreated) {
  for (int by_signal = 0; by_signal < 2; ++by_signal) {
    SCOPED_TRACE(by_signal ? "stop by a signal" : "end of the run");
    auto remove_scratch = [&](DirectFile& d) {
      if (by_signal) {
        common::DELETE_SCRATCH_NOW();
      } else {
        d.close(false);
      }
    };
    DirectFile d;
    d.open("FN2", 2, true);
    remove_scratch(d);
    EXPECT_FALSE(exists("FN2"));
    d.close(false);
    // Another regular file put in its place.
    d.open("FN2", 2, true);
    put("other", "another file\n");
    ASSERT_EQ(rename("other", "FN2"), 0);
    remove_scratch(d);
    EXPECT_EQ(get("FN2"), "another file\n");
    d.close(false);
    EXPECT_EQ(get("FN2"), "another file\n");
    ASSERT_EQ(unlink("FN2"), 0);
    // A link to the file that was created, put in its place.
    d.open("FN2", 2, true);
    ASSERT_EQ(rename("FN2", "moved"), 0);
    ASSERT_EQ(symlink("moved", "FN2"), 0);
    remove_scratch(d);
    struct stat st;
    EXPECT_EQ(lstat("FN2", &st), 0);
    EXPECT_TRUE(exists("moved"));
    d.close(false);
    ASSERT_EQ(unlink("FN2"), 0);
    ASSERT_EQ(unlink("moved"), 0);
  }
}

}  // namespace

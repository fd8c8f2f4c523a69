// The run's file list: an output that is the same file as an input or as another output
// is refused, by name or by device and inode.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/areas.hpp"
#include "common/failure.hpp"
#include "common/run_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using common::FILE_INPUT;
using common::FILE_OUTPUT;
using common::REGISTER_FILE;

class RunFilesTest : public test_support::AreasInTempDir {
 protected:
  // The message of the refusal, or "" when the files pass.
  static std::string check() {
    try {
      common::CHECK_FILES();
    } catch (const common::Failure& f) {
      EXPECT_EQ(f.number(), common::ERR_SAME_FILE);
      return f.what();
    }
    return "";
  }
};

TEST_F(RunFilesTest, OutputThatIsAnInputOrAnotherOutput) {
  struct Case {
    const char *a, *b;
    int use_a, use_b;
    bool refused;
  };
  put("in.dat", "x\n");
  put("other.dat", "y\n");
  ASSERT_EQ(link("in.dat", "hard.dat"), 0);
  ASSERT_EQ(symlink("in.dat", "soft.dat"), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_EQ(mkdir("sub/d2", 0755), 0);
  ASSERT_EQ(symlink("later.scr", "dangling.scr"), 0);
  ASSERT_EQ(symlink("dangling.scr", "chain.scr"), 0);
  ASSERT_EQ(symlink("../later.scr", "sub/up.scr"), 0);
  ASSERT_EQ(symlink("later.scr", "sub/here.scr"), 0);
  ASSERT_EQ(symlink((std::filesystem::current_path() / "later.scr").c_str(), "absolute.scr"), 0);
  ASSERT_EQ(symlink("sub/d2", "deep"), 0);
  ASSERT_EQ(symlink("loop2", "loop1"), 0);
  ASSERT_EQ(symlink("loop1", "loop2"), 0);
  for (Case c : {
           Case{"in.dat", "in.dat", FILE_INPUT, FILE_OUTPUT, true},
           Case{"in.dat", "./sub/../in.dat  ", FILE_INPUT, FILE_OUTPUT, true},
           Case{"in.dat", "hard.dat", FILE_INPUT, FILE_OUTPUT, true},
           Case{"in.dat", "soft.dat", FILE_INPUT, FILE_OUTPUT, true},
           Case{"new.scr", "./new.scr", FILE_OUTPUT, FILE_OUTPUT, true},  // neither exists yet
           Case{"in.dat", "in.dat", FILE_INPUT, FILE_INPUT, false},       // read twice: allowed
           Case{"in.dat", "other.dat", FILE_INPUT, FILE_OUTPUT, false},
           Case{"NEW.SCR", "new.scr", FILE_OUTPUT, FILE_OUTPUT, false},
           Case{"/dev/null", "/dev/null", FILE_OUTPUT, FILE_OUTPUT, false},  // a device
           // Links whose targets do not exist yet lead where they point.
           Case{"dangling.scr", "later.scr", FILE_OUTPUT, FILE_OUTPUT, true},
           Case{"chain.scr", "./later.scr", FILE_OUTPUT, FILE_OUTPUT, true},
           Case{"sub/up.scr", "later.scr", FILE_OUTPUT, FILE_OUTPUT, true},   // from sub/
           Case{"sub/here.scr", "later.scr", FILE_OUTPUT, FILE_OUTPUT, false},
           Case{"sub/here.scr", "sub/later.scr", FILE_OUTPUT, FILE_OUTPUT, true},
           Case{"absolute.scr", "later.scr", FILE_OUTPUT, FILE_OUTPUT, true},
           // ".." after a linked folder is the parent of the folder it leads to.
           Case{"deep/../x.scr", "sub/x.scr", FILE_OUTPUT, FILE_OUTPUT, true},
           Case{"deep/../x.scr", "x.scr", FILE_OUTPUT, FILE_OUTPUT, false},
           // A loop stands for itself.
           Case{"loop1", "loop2", FILE_OUTPUT, FILE_OUTPUT, false},
           Case{"loop1", "./loop1", FILE_OUTPUT, FILE_OUTPUT, true},
       }) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    common::reset_areas();
    REGISTER_FILE("the first file", c.a, c.use_a);
    REGISTER_FILE("the second file", c.b, c.use_b);
    EXPECT_EQ(!check().empty(), c.refused);
  }
}

TEST_F(RunFilesTest, MessageNamesTheOutputAndTheFileItWouldOverwrite) {
  REGISTER_FILE("the save file", "WRONG.DAT", FILE_INPUT);
  REGISTER_FILE("the duplicate report", "WRONG.DAT", FILE_OUTPUT);
  EXPECT_EQ(check(),
            "error 16: output file is an input file or another output: file \"WRONG.DAT\": "
            "the duplicate report is the same file as the save file \"WRONG.DAT\"");
}

TEST_F(RunFilesTest, RoleRegisteredAgainReplacesItsFile) {
  REGISTER_FILE("the data file", "pts.dat", FILE_INPUT);
  REGISTER_FILE("the save file", "pts.dat", FILE_OUTPUT);
  EXPECT_NE(check(), "");
  REGISTER_FILE("the save file", "fit.sav", FILE_OUTPUT);
  EXPECT_EQ(check(), "");
  REGISTER_FILE("the save file", "", FILE_OUTPUT);  // an empty name registers nothing
  EXPECT_EQ(check(), "");
}

TEST_F(RunFilesTest, SheetScriptsAreOutputs) {
  common::Array1<common::Text, common::MAXSHT> names;
  names(1) = common::Text("a.scr");
  names(2) = common::Text("b.scr");
  names(3) = common::Text("a.scr");
  REGISTER_FILE("the data file", "pts.dat", FILE_INPUT);
  EXPECT_NO_THROW(common::REGISTER_SHEET_SCRIPTS(names, 2));
  // The same names once more (the look-ahead found them first): nothing changes.
  EXPECT_NO_THROW(common::REGISTER_SHEET_SCRIPTS(names, 2));
  try {
    common::REGISTER_SHEET_SCRIPTS(names, 3);
    ADD_FAILURE() << "two sheets with one script";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.detail(), "sheet script 3 is the same file as sheet script 1 \"a.scr\"");
  }
  names(3) = common::Text("pts.dat");
  EXPECT_THROW(common::REGISTER_SHEET_SCRIPTS(names, 3), common::Failure);
}

}  // namespace

// SHEET_VIEWER run as a program, on the sheets that CONTOUR_MAP draws of the bundled
// example and on scripts it must refuse.
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_dir.hpp"
#include "viewer_fixture.hpp"

namespace {

using e2e::RunDir;

// Each search restarts one character past the last hit, so overlapping matches count too: "aaa"
// holds "aa" twice.
long count(const std::string& text, const std::string& what) {
  long n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Polylines and texts of a script, counted from its command records.
void count_script(const std::string& script, long& lines, long& texts) {
  // records() has already dropped the CR, so these prefix tests see the command as written; each
  // LINE or TRACE record begins one polyline and each TEXT record one text, one SVG element each.
  for (const std::string& r : viewer_test::records(script)) {
    if (r.rfind("LINE ", 0) == 0 || r.rfind("TRACE ", 0) == 0) ++lines;
    if (r.rfind("TEXT ", 0) == 0) ++texts;
  }
}

// CONTOUR_MAP writes sheet1.scr and sheet2.scr into the run directory; the elements counted in
// them are the numbers the picture must show.
TEST(ViewerRuns, TheExampleMapShowsEveryLineAndTextOfItsScripts) {
  RunDir d;
  d.copy_examples();
  ASSERT_EQ(d.run(CONTOUR_MAP_EXE).status, 0);
  long lines = 0, texts = 0;
  count_script(d.read("sheet1.scr"), lines, texts);
  count_script(d.read("sheet2.scr"), lines, texts);
  // These bounds make sure the equality checks below compare real drawings, not scripts that came
  // out nearly empty.
  ASSERT_GT(lines, 700);
  ASSERT_EQ(texts, 1);
  const e2e::RunResult r =
      d.run(SHEET_VIEWER_EXE, "", "-o map.svg --columns 2 sheet1.scr sheet2.scr");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string svg = d.read("map.svg");
  EXPECT_EQ(count(svg, "<polyline "), lines);
  EXPECT_EQ(count(svg, "<text "), texts);
  // One group per sheet, whatever the number of elements in it.
  EXPECT_EQ(count(svg, "<g class=\"sheet\""), 2);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  // The same picture on standard output.
  const e2e::RunResult o = d.run(SHEET_VIEWER_EXE, "", "sheet1.scr sheet2.scr");
  // Two sheets with --columns 2 fill one row, as two sheets without --columns do, so the two
  // pictures must match byte for byte.
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, svg);
}

TEST(ViewerRuns, AScriptItCannotReadEndsTheRunWithOneLineAndNoPicture) {
  struct Case {
    const char* args;
    int status;
    const char* err;  // the whole message, or its start
  };
  // A message given only by its start is followed by text not fixed here: strerror's wording, the
  // usage line or further detail.
  const Case cases[] = {
      {"-o map.svg good.scr bad.scr", 13,
       "SHEET_VIEWER: error 13: malformed value: file \"bad.scr\", record 3: a point record "
       "\"x,y\" expected, found \"COLOR   5\"\n"},
      {"-o map.svg cut.scr", 12,
       "SHEET_VIEWER: error 12: end of file during read: file \"cut.scr\", record 2: the "
       "script ends inside a polyline begun at record 1\n"},
      {"-o map.svg good.scr missing.scr", 10,
       "SHEET_VIEWER: error 10: file cannot be opened: file \"missing.scr\": "},
      {"-o good.scr good.scr", 16,
       "SHEET_VIEWER: error 16: output file is an input file or another output: file "
       "\"good.scr\": the picture would be written over the script \"good.scr\"\n"},
      {"-o map.svg good.scr text.scr", 27,
       "SHEET_VIEWER: error 27: unusable sheet layout: file \"text.scr\": no sheet frame"},
      {"-o map.svg /dev/null", 11,
       "SHEET_VIEWER: error 11: read failed: file \"/dev/null\": not a regular file (each "
       "script is read twice)\n"},
      {"-o map.svg --columns 0 good.scr", 2,
       "SHEET_VIEWER: error 2: --columns takes 1 to 54; usage: "},
      {"-o map.svg --scale 2 good.scr", 2, "SHEET_VIEWER: error 2: unknown option \"--scale\""},
      {"-o map.svg", 2, "SHEET_VIEWER: error 2: no script given; usage: "},
      {"-o '' good.scr", 15, "SHEET_VIEWER: error 15: empty file name: the picture's name (-o)\n"},
  };
  // A fresh directory per case, so no picture or file left by an earlier case can mask a failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    RunDir d;
    const std::string good = e2e::crlf("LINE 0,0\n10,0\n10,10\n0,10\n0,0 \n");
    d.write("good.scr", good);
    // Record 3 is a command where a further point of the polyline is due, giving error 13 at
    // record 3.
    d.write("bad.scr", e2e::crlf("LINE 0,0\n10,0\nCOLOR   5\n"));
    // The polyline has no closing record "x,y ", so the script ends inside it; the message names
    // record 1, where it began.
    d.write("cut.scr", e2e::crlf("LINE 0,0\n10,0\n"));
    // With good.scr this makes two sheets, and text.scr has no frame, which several sheets need.
    d.write("text.scr", e2e::crlf("TEXT 0,0\n1\n0\n a\n"));
    const e2e::RunResult r = d.run(SHEET_VIEWER_EXE, "", c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(count(r.err, "\n"), 1);
    // No case leaves a picture, even when the failing script is the second one.
    EXPECT_FALSE(d.exists("map.svg"));
    // The script is unchanged, above all in the case where -o names it.
    EXPECT_EQ(d.read("good.scr"), good);
  }
}

TEST(ViewerRuns, AFailedWriteIsReportedAndADeviceIsLeftAlone) {
  // /dev/full opens for writing, but every write to it fails.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RunDir d;
  d.write("good.scr", e2e::crlf("LINE 0,0\n10,0\n10,10 \n"));
  const e2e::RunResult r = d.run(SHEET_VIEWER_EXE, "", "-o /dev/full good.scr");
  EXPECT_EQ(r.status, 14);
  EXPECT_EQ(r.err.rfind("SHEET_VIEWER: error 14: write failed: file \"/dev/full\": ", 0), 0u)
      << r.err;
  // Removing or emptying is done to regular files only, so the device stays.
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// Beyond the file-size limit: the half-written picture is removed, or emptied when the
// name is a link to it (the link stays).
TEST(ViewerRuns, AHalfWrittenPictureIsNotLeftBehind) {
  RunDir d;
  std::string script = "LINE 0,0\n";
  // Two thousand points make an SVG well beyond the file-size limit set below.
  for (int k = 1; k <= 2000; ++k) script += std::to_string(k) + "," + std::to_string(k) + "\n";
  d.write("big.scr", e2e::crlf(script + "0,0 \n"));
  d.write("target.svg", "an earlier picture");
  std::filesystem::create_symlink("target.svg", d.path() / "link.svg");
  for (const char* out : {"map.svg", "link.svg"}) {
    SCOPED_TRACE(out);
    // The shell applies ulimit -f to itself and the viewer only; standard error is kept in .stderr
    // to show if the status is wrong.
    const std::string cmd = "cd '" + d.path().string() + "' && ulimit -f 4 && '" +
                            SHEET_VIEWER_EXE + "' -o " + out + " big.scr 2>.stderr";
    const int rc = std::system(cmd.c_str());
    // The viewer ignores SIGXFSZ, so it ends normally with status 14 instead of being killed by
    // the signal.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 14) << d.read(".stderr");
  }
  EXPECT_FALSE(d.exists("map.svg"));
  // link.svg reaches the file through a link: the link stays and the file it leads to is emptied,
  // losing "an earlier picture".
  EXPECT_TRUE(std::filesystem::is_symlink(d.path() / "link.svg"));
  EXPECT_EQ(d.read("target.svg"), "");
}

}  // namespace

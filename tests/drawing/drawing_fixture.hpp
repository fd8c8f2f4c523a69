// Shared fixture of the drawing tests: every area at zero, a temporary working
// directory, a sheet script "S.SCR" and "PLOT.DAT" open, the gap logic off, and
// helpers that read back the records written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/areas.hpp"
#include "support/temp_dir.hpp"

namespace drawing_test {

class DrawingTest : public test_support::AreasInTempDir {
 protected:
  void SetUp() override {
    AreasInTempDir::SetUp();
    prepare();
  }
  // The state every test starts from, within the test's directory.
  virtual void prepare() {
    reopen();
    common::SCRIPTW.LASTPEN = 3;  // as a freshly opened sheet
    common::FAULTGAP.IGAPPEN = 10;
    common::MAPOPT.IGRID = 1;
  }
  // Every area back to zero, then the starting state again (for tables of cases).
  void restart() {
    common::reset_areas();
    prepare();
  }

  // Opens the script and "PLOT.DAT" afresh (each is cut at its first record written).
  static void reopen() {
    common::UNITS.PLOTDAT.open("PLOT.DAT");
    common::UNITS.SCRIPT.open("S.SCR");
  }

  // The records of a file, each of which must end with CR LF.
  static std::vector<std::string> records_of(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t e = bytes.find("\r\n", pos);
      EXPECT_NE(e, std::string::npos) << "record without CR LF: " << bytes.substr(pos);
      if (e == std::string::npos) break;
      out.push_back(bytes.substr(pos, e - pos));
      pos = e + 2;
    }
    return out;
  }
  // Closes the script and "PLOT.DAT" (so everything is on disk) and reads them back.
  std::vector<std::string> script() {
    common::UNITS.SCRIPT.close();
    common::UNITS.PLOTDAT.close();
    return records_of(get("S.SCR"));
  }
  std::vector<std::string> plotdat() {
    common::UNITS.SCRIPT.close();
    common::UNITS.PLOTDAT.close();
    return records_of(get("PLOT.DAT"));
  }
};

using Records = std::vector<std::string>;

}  // namespace drawing_test

// A fresh temporary working directory for tests that touch files: created with
// mkdtemp, entered with chdir, and removed with everything in it at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/areas.hpp"

namespace test_support {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::string templ = (std::filesystem::temp_directory_path() / "test_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream o(name, std::ios::binary | std::ios::trunc);
    o << bytes;
  }
  static std::string get(const std::string& name) {
    std::ifstream i(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), std::istreambuf_iterator<char>());
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

// A fresh working directory with every shared area at zero before and after the test
// (the reset closes every file and deletes "FN2" while still in the directory).
class AreasInTempDir : public TempDirTest {
 protected:
  void SetUp() override {
    common::reset_areas();
    TempDirTest::SetUp();
  }
  void TearDown() override {
    common::reset_areas();
    TempDirTest::TearDown();
  }
};

}  // namespace test_support

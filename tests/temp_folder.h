// A fresh folder of its own for each test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace ayaboshi {

class TempFolderTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    std::string templ = ::testing::TempDir() + "ayaboshi-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override {
    ::chmod(dir.c_str(), 0755);  // a test may have made it read-only
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace ayaboshi

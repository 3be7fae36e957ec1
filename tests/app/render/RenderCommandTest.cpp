// `vantu render --bundle` given hostile bundles: the built executable fails cleanly, naming the limit,
// and never crashes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/engine/assets/MaliciousBundles.h"

namespace {

namespace fs = std::filesystem;

class RenderCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(vantu_)) GTEST_SKIP() << "vantu is not built: " << vantu_;
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `vantu render <args>`; returns its wait status and keeps what it wrote to standard error.
  int Run(const std::string& args) {
    const std::string command = vantu_.string() + " render " + args + " >/dev/null 2>" + (dir_ / "err").string();
    const int status = std::system(command.c_str());
    std::ifstream in(dir_ / "err");
    std::stringstream text;
    text << in.rdbuf();
    err_ = text.str();
    return status;
  }

  const fs::path vantu_ = fs::path(VANTU_TEST_BINARY_DIR) / "app" / "vantu";
  const fs::path dir_ = fs::temp_directory_path() / ("vantu-render-command-" + std::to_string(::getpid()));
  std::string err_;
};

TEST_F(RenderCommandTest, MaliciousBundlesEndInAnErrorNeverACrash) {
  std::ofstream(dir_ / "outside.png") << "a picture outside any bundle";
  for (const auto& b : assetstest::WriteMaliciousBundles(dir_, dir_ / "outside.png")) {
    SCOPED_TRACE(b.what);
    const int status = Run(b.prefab + " --bundle " + (dir_ / b.file).string() + " --size 64x64 --out " +
                           (dir_ / (b.file + ".png")).string());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << err_;
    // A prefab that cannot be read is status 2; one drawn without the refused picture is 0.
    EXPECT_TRUE(WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    EXPECT_NE(err_.find("[error]"), std::string::npos) << err_;
    EXPECT_NE(err_.find(b.expected), std::string::npos) << err_;
  }
}

}  // namespace

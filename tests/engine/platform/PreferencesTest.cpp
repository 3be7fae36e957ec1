#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

class PreferencesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Preferences::Open(file())); }
  void TearDown() override { Preferences::Close(); }
  std::filesystem::path file() const { return dir_.path() / "prefs.sqlite3"; }
  Preferences& store() { return *Preferences::Current(); }
  void Reopen() {
    Preferences::Close();
    ASSERT_TRUE(Preferences::Open(file()));
  }

 private:
  TempDir dir_;
};

TEST_F(PreferencesTest, ValuesOfEveryTypeSurviveReopening) {
  // Keys are data: quotes, SQL text and embedded zero bytes must be stored as they are.
  const std::vector<std::string> keys = {"coin", "it's", "x'); DROP TABLE prefs; --", std::string("a\0b", 3), ""};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(store().SetString(keys[i], keys[i] + "!"));
  }
  ASSERT_TRUE(store().SetInt("int", -2147483647 - 1));
  ASSERT_TRUE(store().SetFloat("float", 0.3f));
  ASSERT_TRUE(store().SetString("empty", ""));
  Reopen();
  for (const std::string& key : keys) EXPECT_EQ(store().GetString(key), key + "!");
  EXPECT_NE(store().GetString("a"), "a\0b!");
  EXPECT_EQ(store().GetInt("int", 5), -2147483647 - 1);
  EXPECT_EQ(store().GetFloat("float", 5), 0.3f);
  EXPECT_TRUE(store().HasKey("empty"));
  EXPECT_EQ(store().GetString("empty", "fallback"), "");
}

TEST_F(PreferencesTest, AbsentKeysAndOtherTypesGiveTheFallback) {
  ASSERT_TRUE(store().SetInt("n", 7));
  EXPECT_EQ(store().GetInt("missing", 3), 3);
  EXPECT_EQ(store().GetFloat("n", 0.5f), 0.5f);
  EXPECT_EQ(store().GetString("n", "text"), "text");
  // A write of another type replaces the value and its type.
  ASSERT_TRUE(store().SetString("n", "seven"));
  EXPECT_EQ(store().GetInt("n", -1), -1);
  EXPECT_EQ(store().GetString("n"), "seven");
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAll) {
  store().SetInt("a", 1);
  store().SetInt("b", 2);
  ASSERT_TRUE(store().DeleteKey("a"));
  EXPECT_TRUE(store().DeleteKey("never-there"));
  EXPECT_FALSE(store().HasKey("a"));
  EXPECT_TRUE(store().HasKey("b"));
  ASSERT_TRUE(store().DeleteAll());
  Reopen();
  EXPECT_FALSE(store().HasKey("b"));
}

TEST_F(PreferencesTest, TransactionCommitsAllOrNothing) {
  store().SetInt("coin", 1);
  {
    Preferences::Transaction abandoned(store());
    store().SetInt("coin", 2);
    store().SetInt("hp", 9);
    EXPECT_EQ(store().GetInt("coin"), 2);  // reads inside see the pending writes
  }
  EXPECT_EQ(store().GetInt("coin"), 1);
  EXPECT_FALSE(store().HasKey("hp"));
  {
    Preferences::Transaction save(store());
    store().SetInt("coin", 3);
    store().SetInt("hp", 4);
    EXPECT_TRUE(save.Commit());
  }
  Reopen();
  EXPECT_EQ(store().GetInt("coin"), 3);
  EXPECT_EQ(store().GetInt("hp"), 4);
}

TEST_F(PreferencesTest, NestedTransactionsJoinTheOutermost) {
  {
    Preferences::Transaction outer(store());
    {
      Preferences::Transaction inner(store());
      store().SetInt("a", 1);
      EXPECT_TRUE(inner.Commit());
    }
    store().SetInt("b", 2);
  }  // the outer one ends without a commit: the inner writes go too
  EXPECT_FALSE(store().HasKey("a"));
  {
    Preferences::Transaction outer(store());
    {
      Preferences::Transaction inner(store());
      store().SetInt("a", 1);
    }  // an inner guard that gives up spoils the whole transaction
    EXPECT_FALSE(store().SetInt("b", 2));
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_FALSE(store().HasKey("a"));
  EXPECT_FALSE(store().HasKey("b"));
}

TEST(PreferencesOpenTest, AFileThatIsNotAStoreFailsWithAnError) {
  TempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  std::ofstream(file) << "this is not a database, just some text long enough to be read as a header";
  std::vector<std::string> errors;
  Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  EXPECT_FALSE(Preferences::Open(file));
  Log::SetSink(std::move(previous));
  EXPECT_EQ(Preferences::Current(), nullptr);
  EXPECT_FALSE(errors.empty());
}

TEST(PreferencesOpenTest, ManyProcessesOpeningOneFreshStoreAtOnceAllSucceed) {
  // Each round, a pack of processes waits on one pipe and then opens a store that does not exist
  // yet and writes to it, as games started together on a fresh data directory do.
  constexpr int kRounds = 15;
  constexpr int kProcesses = 12;
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    const auto file = dir.path() / "prefs.sqlite3";
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int k = 0; k < kProcesses; ++k) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(gate[1]);
        char byte;
        [[maybe_unused]] const ssize_t got = read(gate[0], &byte, 1);  // returns when the parent closes its end
        const bool opened = Preferences::Open(file);
        const bool wrote = opened && Preferences::Current()->SetInt("started", k);
        _exit(wrote ? 0 : 1);
      }
      children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
  }
  EXPECT_EQ(failed, 0) << "of " << kRounds * kProcesses << " processes";
}

}  // namespace
}  // namespace engine

/*
 * Exercises the key-value store on real SQLite files in temporary directories. The fixture opens a
 * store before each test and closes it afterwards; tests reach it through the static
 * Preferences::Current(), and those about durability reopen the same file so that values have to
 * come back from disk. The PreferencesOpenTest cases do without the fixture because they prepare
 * or race for the file before it is opened. Several tests swap the global log sink for a lambda
 * that writes to local vectors, so the earlier sink has to return before those vectors die.
 */
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

class PreferencesTest : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so store() is not reached without an
  // open store.
  void SetUp() override { ASSERT_TRUE(Preferences::Open(file())); }
  void TearDown() override { Preferences::Close(); }
  std::filesystem::path file() const { return dir_.path() / "prefs.sqlite3"; }
  // Valid only between a successful Open and the next Close. It asks Current() on each call, so no
  // reference is carried across Reopen().
  Preferences& store() { return *Preferences::Current(); }
  void Reopen() {
    Preferences::Close();
    ASSERT_TRUE(Preferences::Open(file()));
  }

 private:
  // Destroyed after TearDown has run, so the store is closed by the time its directory object
  // goes.
  TempDir dir_;
};

TEST_F(PreferencesTest, ValuesOfEveryTypeSurviveReopening) {
  // Keys are data: quotes, SQL text and embedded zero bytes must be stored as they are.
  const std::vector<std::string> keys = {"coin", "it's", "x'); DROP TABLE prefs; --", std::string("a\0b", 3), ""};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(store().SetString(keys[i], keys[i] + "!"));
  }
  // The smallest int, written as a difference because 2147483648 does not fit an int literal.
  ASSERT_TRUE(store().SetInt("int", -2147483647 - 1));
  ASSERT_TRUE(store().SetFloat("float", 0.3f));
  ASSERT_TRUE(store().SetString("empty", ""));
  Reopen();
  for (const std::string& key : keys) EXPECT_EQ(store().GetString(key), key + "!");
  EXPECT_NE(store().GetString("a"), "a\0b!");
  EXPECT_EQ(store().GetInt("int", 5), -2147483647 - 1);
  // Exact equality on purpose: the float must come back unchanged, and the fallback 5 would reveal
  // a lost value.
  EXPECT_EQ(store().GetFloat("float", 5), 0.3f);
  EXPECT_TRUE(store().HasKey("empty"));
  // A stored empty string counts as present, so the fallback must not replace it.
  EXPECT_EQ(store().GetString("empty", "fallback"), "");
}

TEST_F(PreferencesTest, AbsentKeysAndOtherTypesGiveTheFallback) {
  ASSERT_TRUE(store().SetInt("n", 7));
  EXPECT_EQ(store().GetInt("missing", 3), 3);
  // Types are not converted: the stored int 7 read as a float gives the fallback 0.5, not 7.0.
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
  // Deleting an absent key still counts as success.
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
  // Leaving the scope without Commit() undoes both writes: coin returns to 1, and hp, which had no
  // earlier value, is absent rather than 0.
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
      // The inner commit reports success, yet its write still depends on the outer guard.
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
    // Once an inner guard has given up, later writes are refused as well, so half a save cannot
    // slip in before the outer commit fails.
    EXPECT_FALSE(store().SetInt("b", 2));
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_FALSE(store().HasKey("a"));
  EXPECT_FALSE(store().HasKey("b"));
}

TEST_F(PreferencesTest, ANonFiniteFloatIsRefusedAndTheRestOfTheSaveCommits) {
  ASSERT_TRUE(store().SetFloat("Sensitivity", 0.5f));
  int round = 0;
  // Unlike an abandoned inner guard, a refused value must not spoil the transaction. The three bad
  // values give rounds 1, 2 and 3, hence the final 3 for coin and hp.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    std::vector<std::string> warnings;
    Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view text) {
      if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    Preferences::Transaction save(store());
    store().SetInt("coin", ++round);
    EXPECT_FALSE(store().SetFloat("Sensitivity", bad));
    EXPECT_TRUE(store().SetInt("hp", round));
    EXPECT_TRUE(save.Commit()) << bad;
    // Put back before the ASSERT below, which may leave the test while the lambda still refers to
    // this round's vector.
    Log::SetSink(std::move(previous));
    ASSERT_EQ(warnings.size(), 1u) << bad;
    EXPECT_NE(warnings[0].find("Sensitivity"), std::string::npos) << warnings[0];
  }
  Reopen();
  EXPECT_EQ(store().GetInt("coin"), 3);
  EXPECT_EQ(store().GetInt("hp"), 3);
  EXPECT_EQ(store().GetFloat("Sensitivity"), 0.5f);  // the value saved before stays
}

// Returns the bytes unchanged; a file that cannot be opened gives an empty string, so a missing
// file fails the comparisons with non-empty text.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A store of many keys whose pages after the first (the table's) are overwritten with noise.
void WriteDamagedStore(const std::filesystem::path& file) {
  ASSERT_TRUE(Preferences::Open(file));
  {
    Preferences::Transaction fill(*Preferences::Current());
    // The values alone take 2000 * 40 = 80000 bytes, so the file reaches well past the 8192 bytes
    // overwritten below.
    for (int i = 0; i < 2000; ++i) Preferences::Current()->SetString("key" + std::to_string(i), std::string(40, 'v'));
    ASSERT_TRUE(fill.Commit());
  }
  Preferences::Close();  // the last connection folds the log into the file
  // Opening with both in and out keeps the existing contents; out alone would truncate the file.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  // 4096 is SQLite's default page size, so the first page with the file header stays intact and
  // the file still looks like a database.
  out.seekp(4096);
  // Repeatable noise: the cast keeps the low eight bits, so i = 0 gives 0x5a and i = 1 gives 0x25
  // ^ 0x5a = 0x7f.
  for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 37) ^ 0x5a));
}

void WriteText(const std::filesystem::path& file) {
  // The stream truncates whatever is there, including the healthy store left by the previous
  // round, and closes at the end of the statement.
  std::ofstream(file) << "this is not a database, just some text long enough to be read as a header";
}

TEST(PreferencesOpenTest, ABrokenStoreIsKeptAsideAndAFreshOneOpens) {
  for (auto* breakStore : {&WriteText, &WriteDamagedStore}) {
    TempDir dir;
    const auto file = dir.path() / "prefs.sqlite3";
    std::vector<std::string> kept;
    for (int round = 0; round < 2; ++round) {  // the second one must not land on the first
      breakStore(file);
      // Written after breakStore, whose own Close could otherwise disturb it. This stand-alone log
      // has to move aside together with its database.
      std::ofstream(file.string() + "-wal") << "log of round " << round;
      const std::string broken = ReadFile(file);
      std::vector<std::string> errors;
      Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
      });
      const bool opened = Preferences::Open(file);
      Log::SetSink(std::move(previous));
      ASSERT_TRUE(opened);
      // The damaged store did contain key1, so its absence shows that a new store was opened.
      EXPECT_FALSE(Preferences::Current()->HasKey("key1"));
      ASSERT_TRUE(Preferences::Current()->SetInt("coin", 7));

      std::vector<std::filesystem::path> moved;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // Skips the side files and the names seen in earlier rounds, which leaves just the file
        // moved in this round.
        if (name.starts_with("prefs.sqlite3.broken-") && !name.ends_with("-wal") && !name.ends_with("-shm") &&
            std::find(kept.begin(), kept.end(), name) == kept.end()) {
          moved.push_back(entry.path());
        }
      }
      ASSERT_EQ(moved.size(), 1u) << "round " << round;
      const std::string name = moved[0].filename().string();
      // The name carries digits in groups of eight and six, plus an optional numeric suffix that
      // can tell apart two files with the same digits.
      EXPECT_TRUE(std::regex_match(name, std::regex(R"(prefs\.sqlite3\.broken-\d{8}-\d{6}(\.\d+)?)"))) << name;
      EXPECT_EQ(ReadFile(moved[0]), broken);
      EXPECT_EQ(ReadFile(moved[0].string() + "-wal"), "log of round " + std::to_string(round));
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors.back().find(moved[0].string()), std::string::npos) << errors.back();
      kept.push_back(name);

      // A second open shows that the replacement is a lasting store; the Close after it lets the
      // next round damage a file that is not in use.
      Preferences::Close();
      ASSERT_TRUE(Preferences::Open(file));
      EXPECT_EQ(Preferences::Current()->GetInt("coin"), 7);
      Preferences::Close();
    }
  }
}

TEST(PreferencesOpenTest, AStoreThatCannotBeCreatedFailsWithAnError) {
  TempDir dir;
  std::ofstream(dir.path() / "file") << "a file where a folder should be";
  std::vector<std::string> errors;
  Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  // The parent of this path is a regular file, so neither a folder nor a database can be created
  // there.
  EXPECT_FALSE(Preferences::Open(dir.path() / "file" / "prefs.sqlite3"));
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
        // The child must drop its own copy of the write end, or its read would never see the end
        // of the pipe.
        close(gate[1]);
        char byte;
        [[maybe_unused]] const ssize_t got = read(gate[0], &byte, 1);  // returns when the parent closes its end
        const bool opened = Preferences::Open(file);
        const bool wrote = opened && Preferences::Current()->SetInt("started", k);
        // _exit skips destructors and exit handlers, so a child neither removes the shared
        // directory nor runs the test framework's shutdown.
        _exit(wrote ? 0 : 1);
      }
      children.push_back(child);
    }
    close(gate[0]);
    // Nothing is ever written to the pipe: closing the last write end releases all waiting
    // children at once, and one that reads later returns immediately.
    close(gate[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // A child killed by a signal counts as failed too, not just one with a nonzero exit code.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
  }
  EXPECT_EQ(failed, 0) << "of " << kRounds * kProcesses << " processes";
}

}  // namespace
}  // namespace engine

#pragma once
// The key-value preferences store: typed int, float and string values in one SQLite table.
// Writes inside a Transaction land together or not at all, so a killed process never leaves
// half a save behind.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Preferences {
 public:
  /// Opens (creating when missing) the store file at `path` and makes it the current store,
  /// closing the previous one. A file that is not a store or fails its integrity check is moved
  /// aside, with its logs, as `path`.broken-YYYYMMDD-HHMMSS (an error names it) and a fresh store
  /// opens in its place. False, with an error logged, when no store can be opened there.
  static bool Open(const std::filesystem::path& path);
  /// The store opened by Open, or nullptr; it lives until Close or the next Open.
  static Preferences* Current();
  /// Closes the current store; a transaction still open is rolled back.
  static void Close();

  /// The int stored under `key`, or `fallback` when absent or stored with another type.
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0);
  /// The float stored under `key`, or `fallback` when absent or stored with another type.
  float GetFloat(std::string_view key, float fallback = 0.0f);
  /// The string stored under `key`, or `fallback` when absent or stored with another type.
  std::string GetString(std::string_view key, std::string_view fallback = {});
  /// Stores a value under `key`, replacing any value of any type; false (logged) on failure.
  bool SetInt(std::string_view key, std::int32_t value);
  /// A NaN or infinite value is refused with a warning: false, the key keeps its value, and an
  /// open transaction can still commit.
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  /// Whether a value of any type is stored under `key`.
  bool HasKey(std::string_view key);
  /// Removes `key` (nothing when absent); false on failure.
  bool DeleteKey(std::string_view key);
  /// Removes every key; false on failure.
  bool DeleteAll();

  /// Groups writes: they are committed together by Commit, and rolled back when the guard ends
  /// without a Commit or a write inside failed. A transaction begun while another is open joins it;
  /// only the outermost one commits.
  class Transaction {
   public:
    explicit Transaction(Preferences& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /// Commits (outermost) or hands over to the enclosing transaction; false when nothing was
    /// committed because a write failed or the commit itself failed.
    bool Commit();

   private:
    Preferences* store_;
    bool open_;
  };

  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

 private:
  enum class ValueType : int { Int = 0, Float = 1, String = 2 };
  static constexpr int kBusyTimeoutMs = 5000;
  enum class Opening { Ready, Damaged, Failed };
  Preferences() = default;
  Opening Init(const std::filesystem::path& path);
  bool PassesQuickCheck();
  /// Moves a damaged store and its logs to a dated name no file has; false (logged) when it stays.
  static bool KeepAside(const std::filesystem::path& path);
  bool Execute(const char* sql);
  /// Execute, tried again while another connection holds the file, for up to the busy timeout.
  bool ExecuteRetrying(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  sqlite3_stmt* FindValue(std::string_view key, ValueType type);
  bool Write(sqlite3_stmt* statement, std::string_view key);
  bool Begin();
  bool End(bool commit);
  void LogFailure(std::string_view what);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* upsertInt_ = nullptr;
  sqlite3_stmt* upsertFloat_ = nullptr;
  sqlite3_stmt* upsertString_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  int lastError_ = 0;  ///< primary result code of the last statement that failed
  int depth_ = 0;        ///< open Transaction guards
  bool failed_ = false;  ///< a write inside the open transaction failed

  static std::unique_ptr<Preferences> current_;
};

}  // namespace engine

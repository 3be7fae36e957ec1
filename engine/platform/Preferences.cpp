#include "engine/platform/Preferences.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<Preferences> Preferences::current_;

namespace {

// Keys and texts are bound by length; SQLite takes int lengths.
bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) == SQLITE_OK;
}

// Resets and unbinds a statement when a read or write is done with it.
struct StatementUse {
  sqlite3_stmt* statement;
  ~StatementUse() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

}  // namespace

bool Preferences::Open(const std::filesystem::path& path) {
  if (current_ && current_->depth_ > 0) {
    Log::Error("Preferences: cannot open a new store while a transaction is open");
    return false;
  }
  current_.reset();
  // A damaged store is kept aside for inspection and the game goes on with a fresh one, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<Preferences> store(new Preferences());
    const Opening result = store->Init(path);
    if (result == Opening::Ready) {
      current_ = std::move(store);
      return true;
    }
    store.reset();  // closes the file before it moves
    if (result == Opening::Failed || attempt > 0 || !KeepAside(path)) return false;
  }
  return false;
}

Preferences* Preferences::Current() { return current_.get(); }

void Preferences::Close() {
  if (current_ && current_->depth_ > 0) {
    Log::Error("Preferences: cannot close the store while a transaction is open");
    return;
  }
  current_.reset();
}

Preferences::~Preferences() {
  for (sqlite3_stmt* statement : {select_, has_, upsertInt_, upsertFloat_, upsertString_, delete_}) {
    sqlite3_finalize(statement);
  }
  if (db_ != nullptr) {
    if (sqlite3_get_autocommit(db_) == 0) Execute("ROLLBACK");
    sqlite3_close(db_);
  }
}

Preferences::Opening Preferences::Init(const std::filesystem::path& path) {
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    LogFailure("cannot open " + path.string());
    return Opening::Failed;
  }
  // Before anything touches the file: another process may be creating or writing the same store.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Write-ahead log with a full sync at every commit: a commit that returned is on disk, and a
  // transaction cut short by a crash is discarded when the store is next opened. Switching the
  // journal and creating the table fail at once, without the busy timeout, when other processes
  // do the same to a fresh file; they are tried again until those are done.
  if (!ExecuteRetrying("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL") ||
      !ExecuteRetrying("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                       "type INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID; COMMIT") ||
      !PassesQuickCheck()) {
    if (sqlite3_get_autocommit(db_) == 0) Execute("ROLLBACK");
    Log::Error("Preferences: " + path.string() + " is not a usable store");
    if (lastError_ != SQLITE_NOTADB && lastError_ != SQLITE_CORRUPT) return Opening::Failed;
    // What is in the file, and in its log, stays as it is for whoever looks at it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return Opening::Damaged;
  }
  select_ = Prepare("SELECT value FROM prefs WHERE key = ?1 AND type = ?2");
  has_ = Prepare("SELECT 1 FROM prefs WHERE key = ?1");
  upsertInt_ = Prepare("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, 0, ?2)");
  upsertFloat_ = Prepare("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, 1, ?2)");
  upsertString_ = Prepare("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, 2, ?2)");
  delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  const bool prepared = select_ && has_ && upsertInt_ && upsertFloat_ && upsertString_ && delete_;
  return prepared ? Opening::Ready : Opening::Failed;
}

bool Preferences::PassesQuickCheck() {
  sqlite3_stmt* check = nullptr;
  int result = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  std::string verdict;
  int rows = 0;
  while (check != nullptr && (result = sqlite3_step(check)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(check, 0);
    if (rows++ == 0 && text != nullptr) verdict = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(check);
  if (result != SQLITE_DONE) {
    lastError_ = result & 0xff;
    LogFailure("integrity check");
    return false;
  }
  if (rows == 1 && verdict == "ok") return true;
  lastError_ = SQLITE_CORRUPT;
  Log::Error("Preferences: the integrity check fails: " + verdict);
  return false;
}

bool Preferences::KeepAside(const std::filesystem::path& path) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // A name that neither a file nor its logs have yet: a second damaged store within the same
  // second gets a number.
  const std::string dated = path.string() + ".broken-" + stamp;
  std::error_code error;
  const auto taken = [&](const std::string& name) {
    return std::filesystem::exists(name, error) || std::filesystem::exists(name + "-wal", error) ||
           std::filesystem::exists(name + "-shm", error);
  };
  std::string kept = dated;
  for (int n = 2; taken(kept); ++n) kept = dated + "." + std::to_string(n);
  std::filesystem::rename(path, kept, error);
  if (error) {
    Log::Error("Preferences: the damaged store " + path.string() + " cannot be moved aside: " + error.message());
    return false;
  }
  // Its logs go with it: left behind, they would be read into the fresh store.
  for (const char* log : {"-wal", "-shm"}) {
    const std::string from = path.string() + log;
    if (!std::filesystem::exists(from, error)) continue;
    std::filesystem::rename(from, kept + log, error);
    if (error) std::filesystem::remove(from, error);
    if (error) {
      Log::Error("Preferences: " + from + " cannot be moved aside: " + error.message());
      return false;
    }
  }
  Log::Error("Preferences: the damaged store is kept as " + kept + "; starting with a fresh store");
  return true;
}

bool Preferences::ExecuteRetrying(const char* sql) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (int attempt = 0;; ++attempt) {
    char* message = nullptr;
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (result == SQLITE_OK) return true;
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    const int primary = result & 0xff;
    if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= deadline) {
      lastError_ = primary;
      Log::Error(std::string("Preferences: ") + sql + ": " + (message != nullptr ? message : "failed"));
      sqlite3_free(message);
      return false;
    }
    sqlite3_free(message);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + attempt, 20)));
  }
}

void Preferences::LogFailure(std::string_view what) {
  std::string text = "Preferences: ";
  text += what;
  if (db_ != nullptr) {
    text += ": ";
    text += sqlite3_errmsg(db_);
  }
  Log::Error(text);
}

bool Preferences::Execute(const char* sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (result == SQLITE_OK) return true;
  lastError_ = result & 0xff;
  Log::Error(std::string("Preferences: ") + sql + ": " + (message != nullptr ? message : "failed"));
  sqlite3_free(message);
  return false;
}

sqlite3_stmt* Preferences::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    LogFailure(sql);
    return nullptr;
  }
  return statement;
}

sqlite3_stmt* Preferences::FindValue(std::string_view key, ValueType type) {
  if (!BindText(select_, 1, key) || sqlite3_bind_int(select_, 2, static_cast<int>(type)) != SQLITE_OK) return nullptr;
  const int result = sqlite3_step(select_);
  if (result == SQLITE_ROW) return select_;
  if (result != SQLITE_DONE) LogFailure("read");
  return nullptr;
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t fallback) {
  StatementUse use{select_};
  sqlite3_stmt* row = FindValue(key, ValueType::Int);
  return row != nullptr ? sqlite3_column_int(row, 0) : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) {
  StatementUse use{select_};
  sqlite3_stmt* row = FindValue(key, ValueType::Float);
  return row != nullptr ? static_cast<float>(sqlite3_column_double(row, 0)) : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
  StatementUse use{select_};
  sqlite3_stmt* row = FindValue(key, ValueType::String);
  if (row == nullptr) return std::string(fallback);
  const auto* text = sqlite3_column_text(row, 0);
  const int size = sqlite3_column_bytes(row, 0);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : "";
}

bool Preferences::HasKey(std::string_view key) {
  StatementUse use{has_};
  if (!BindText(has_, 1, key)) return false;
  const int result = sqlite3_step(has_);
  if (result != SQLITE_ROW && result != SQLITE_DONE) LogFailure("read");
  return result == SQLITE_ROW;
}

bool Preferences::Write(sqlite3_stmt* statement, std::string_view key) {
  StatementUse use{statement};
  // Once a write of the open transaction failed, the rest would be rolled back anyway; SQLite may
  // also have ended the transaction itself, so a later write must not land on its own.
  if (depth_ > 0 && failed_) return false;
  if (!BindText(statement, 1, key) || sqlite3_step(statement) != SQLITE_DONE) {
    LogFailure(std::string("write of \"").append(key).append("\""));
    if (depth_ > 0) failed_ = true;
    return false;
  }
  return true;
}

bool Preferences::SetInt(std::string_view key, std::int32_t value) {
  sqlite3_bind_int(upsertInt_, 2, value);
  return Write(upsertInt_, key);
}

bool Preferences::SetFloat(std::string_view key, float value) {
  // SQLite would store NaN as NULL, which the table refuses, spoiling the whole transaction; the
  // key keeps what it had instead and the rest of the save goes on.
  if (!std::isfinite(value)) {
    Log::Warning(std::string("Preferences: \"").append(key).append("\" is not saved: ") +
                 std::to_string(value) + " is not a finite number");
    return false;
  }
  sqlite3_bind_double(upsertFloat_, 2, static_cast<double>(value));
  return Write(upsertFloat_, key);
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
  if (!BindText(upsertString_, 2, value)) {
    sqlite3_clear_bindings(upsertString_);
    return false;
  }
  return Write(upsertString_, key);
}

bool Preferences::DeleteKey(std::string_view key) { return Write(delete_, key); }

bool Preferences::DeleteAll() {
  if (depth_ > 0 && failed_) return false;
  if (Execute("DELETE FROM prefs")) return true;
  if (depth_ > 0) failed_ = true;
  return false;
}

bool Preferences::Begin() {
  if (depth_++ > 0) return !failed_;
  failed_ = !Execute("BEGIN IMMEDIATE");
  return !failed_;
}

bool Preferences::End(bool commit) {
  if (--depth_ > 0) {
    if (!commit) failed_ = true;
    return !failed_;
  }
  const bool active = sqlite3_get_autocommit(db_) == 0;
  bool committed = false;
  if (commit && !failed_ && active) committed = Execute("COMMIT");
  if (!committed && sqlite3_get_autocommit(db_) == 0) Execute("ROLLBACK");
  failed_ = false;
  return committed;
}

Preferences::Transaction::Transaction(Preferences& store) : store_(&store), open_(true) { store_->Begin(); }

Preferences::Transaction::~Transaction() {
  if (open_) store_->End(false);
}

bool Preferences::Transaction::Commit() {
  if (!open_) return false;
  open_ = false;
  return store_->End(true);
}

}  // namespace engine

// The store on one SQLite file: WAL with synchronous=FULL, so a statement
// that returned is on the disk.
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/store.h"

namespace pukonbo::server {
namespace {

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS scores ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ticket TEXT NOT NULL UNIQUE, name TEXT NOT NULL, score INTEGER NOT NULL,"
    " ticks BIGINT NOT NULL, played BIGINT NOT NULL, replay TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_order ON scores (score DESC, ticks, played, id);"
    "CREATE TABLE IF NOT EXISTS hits ("
    " addr TEXT NOT NULL, minute BIGINT NOT NULL, n INTEGER NOT NULL,"
    " PRIMARY KEY (addr, minute));";

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) Fail("cannot open " + path);
    sqlite3_busy_timeout(db_, 10000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec(kSchema);
  }
  ~SqliteConnection() override {
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }

  void Each(std::string_view sql, const std::vector<Value>& params,
            const RowVisitor& visit) override {
    // Each statement is prepared once per connection: the server runs a
    // handful of them, again and again.
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
      sqlite3_stmt* made = nullptr;
      if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                             SQLITE_PREPARE_PERSISTENT, &made, nullptr) != SQLITE_OK)
        Fail("cannot prepare a statement");
      found = prepared_.emplace(std::string(sql), made).first;
    }
    sqlite3_stmt* raw = found->second;
    // Reset however this ends, so that no read stays open on the file.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_reset);
    sqlite3_clear_bindings(raw);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // $1, $2, ... by name, so the same SQL text as PostgreSQL's binds alike.
      char name[24];
      std::snprintf(name, sizeof name, "$%zu", i + 1);
      const int at = sqlite3_bind_parameter_index(raw, name);
      if (at == 0) continue;
      if (const auto* n = std::get_if<std::int64_t>(&params[i]))
        sqlite3_bind_int64(raw, at, *n);
      else {
        const std::string& s = std::get<std::string>(params[i]);
        sqlite3_bind_text(raw, at, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    const int count = sqlite3_column_count(raw);
    columns_.resize(static_cast<std::size_t>(count));
    for (;;) {
      const int rc = sqlite3_step(raw);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail("the database refused a statement");
      for (int c = 0; c < count; ++c) {
        const auto* text = sqlite3_column_text(raw, c);
        columns_[static_cast<std::size_t>(c)] =
            text ? std::string_view(reinterpret_cast<const char*>(text),
                                    static_cast<std::size_t>(sqlite3_column_bytes(raw, c)))
                 : std::string_view();
      }
      visit(columns_.data(), count);
    }
  }
  bool Healthy() const override { return true; }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot set up");
  }
  [[noreturn]] void Fail(const std::string& what) {
    if (db_ && sqlite3_errcode(db_) == SQLITE_FULL)
      throw StoreFull("SQLite: " + what + ": " + sqlite3_errmsg(db_));
    throw StoreDown("SQLite: " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
  }
  sqlite3* db_ = nullptr;
  // Looked up by the caller's text without copying it.
  struct Hash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  std::unordered_map<std::string, sqlite3_stmt*, Hash, std::equal_to<>> prepared_;
  std::vector<std::string_view> columns_;
};

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}

 protected:
  std::unique_ptr<Connection> Connect() override {
    return std::make_unique<SqliteConnection>(path_);
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<Store> OpenSqlite(const std::string& path) {
  // No allocation counters: they take one lock, process-wide, on every
  // allocation of every connection. Only possible before SQLite starts,
  // which is here, before the server's threads.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return std::make_unique<SqliteStore>(path);
}

}  // namespace pukonbo::server

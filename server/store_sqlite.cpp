// The store on one SQLite file: WAL with synchronous=FULL, so a statement
// that returned is on the disk.
#include <sqlite3.h>

#include <memory>
#include <string>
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

  std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params) override {
    // Each statement is prepared once per connection: the server runs a
    // handful of them, again and again.
    sqlite3_stmt*& raw = prepared_[sql];
    if (!raw && sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                   SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
      Fail("cannot prepare a statement");
    // Reset however this ends, so that no read stays open on the file.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_reset);
    sqlite3_clear_bindings(raw);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // $1, $2, ... by name, so the same SQL text as PostgreSQL's binds alike.
      const std::string name = "$" + std::to_string(i + 1);
      const int at = sqlite3_bind_parameter_index(raw, name.c_str());
      if (at == 0) continue;
      if (const auto* n = std::get_if<std::int64_t>(&params[i]))
        sqlite3_bind_int64(raw, at, *n);
      else {
        const std::string& s = std::get<std::string>(params[i]);
        sqlite3_bind_text(raw, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    std::vector<Row> rows;
    for (;;) {
      const int rc = sqlite3_step(raw);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail("the database refused a statement");
      Row row;
      for (int c = 0; c < sqlite3_column_count(raw); ++c) {
        const auto* text = sqlite3_column_text(raw, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                         static_cast<std::size_t>(sqlite3_column_bytes(raw, c)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  bool Healthy() const override { return true; }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot set up");
  }
  [[noreturn]] void Fail(const std::string& what) {
    throw StoreDown("SQLite: " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
  }
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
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
  return std::make_unique<SqliteStore>(path);
}

}  // namespace pukonbo::server

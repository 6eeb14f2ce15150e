// The store on PostgreSQL through libpq: every statement commits on its own
// with the server's default (synchronous) commit. Any number of processes
// share it.
#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/store.h"

namespace pukonbo::server {
namespace {

// The same tables as SQLite's; only the id column is said another way.
constexpr char kSchema[] =
    "SELECT pg_advisory_lock(39);"  // two processes starting at once make them once
    "CREATE TABLE IF NOT EXISTS scores ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " ticket TEXT NOT NULL UNIQUE, name TEXT NOT NULL, score INTEGER NOT NULL,"
    " ticks BIGINT NOT NULL, played BIGINT NOT NULL, replay TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_order ON scores (score DESC, ticks, played, id);"
    "CREATE TABLE IF NOT EXISTS hits ("
    " addr TEXT NOT NULL, minute BIGINT NOT NULL, n INTEGER NOT NULL,"
    " PRIMARY KEY (addr, minute));"
    "SELECT pg_advisory_unlock(39);";

// libpq's messages can run over several lines; only the first is kept, and a null message gives an
// empty one.
std::string FirstLine(const char* message) {
  std::string s = message ? message : "";
  const auto end = s.find('\n');
  return end == std::string::npos ? s : s.substr(0, end);
}

class PgConnection final : public Connection {
 public:
  // Each new connection runs the whole schema in one PQexec, whose status is that of the last
  // statement, the unlocking SELECT, hence TUPLES_OK as well as COMMAND_OK.
  explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) Fail("PostgreSQL does not answer: ");
    PGresult* r = PQexec(conn_, kSchema);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) Fail("PostgreSQL: cannot make the tables: ");
  }
  ~PgConnection() override { PQfinish(conn_); }

  void Each(std::string_view sql, const std::vector<Value>& params,
            const RowVisitor& visit) override {
    // Each statement is prepared once per connection, under a name of its
    // own; a connection that is lost takes its statements with it.
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
      // Names follow the count of statements already prepared: the third distinct text gets "s2".
      const std::string name = "s" + std::to_string(prepared_.size());
      const std::string text(sql);
      Result made(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr), PQclear);
      Check(made.get());
      // Recorded only once the prepare succeeded, so a failed one is tried again on the next call.
      found = prepared_.emplace(text, name).first;
    }
    std::vector<std::string> texts;
    texts.reserve(params.size());
    // Every parameter is sent as text, since no lengths or formats are passed: an integer such as
    // 42 goes as "42".
    for (const Value& v : params) {
      if (const auto* n = std::get_if<std::int64_t>(&v))
        texts.push_back(std::to_string(*n));
      else
        texts.push_back(std::get<std::string>(v));
    }
    std::vector<const char*> values;
    values.reserve(texts.size());
    // The pointers are into texts, which must outlive the PQexecPrepared call below.
    for (const std::string& t : texts) values.push_back(t.c_str());
    Result r(PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(values.size()),
                            values.data(), nullptr, nullptr, 0),
             PQclear);
    Check(r.get());
    const int count = PQnfields(r.get());
    // The views point into r and are valid only until it is cleared as Each returns, as
    // RowVisitor's contract says; libpq gives a NULL as an empty string.
    std::vector<std::string_view> columns(static_cast<std::size_t>(count));
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      for (int c = 0; c < count; ++c)
        columns[static_cast<std::size_t>(c)] = std::string_view(
            PQgetvalue(r.get(), i, c), static_cast<std::size_t>(PQgetlength(r.get(), i, c)));
      visit(columns.data(), count);
    }
  }
  // A lost connection is dropped by Store::Return and made again, with its statements prepared
  // anew.
  bool Healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

 private:
  // Called only from the constructor, where a throw means the destructor never runs, so the
  // connection is finished here.
  [[noreturn]] void Fail(const std::string& what) {
    const std::string words = what + FirstLine(PQerrorMessage(conn_));
    PQfinish(conn_);
    throw StoreDown(words);
  }
  using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;
  // Throws StoreFull for a full disk, told by its SQLSTATE, and StoreDown for any other failure,
  // with the first line of libpq's message.
  void Check(const PGresult* r) {
    const auto status = PQresultStatus(r);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const std::string words = "PostgreSQL: " + FirstLine(PQerrorMessage(conn_));
    // 53100: disk_full.
    if (state && std::string_view(state) == "53100") throw StoreFull(words);
    throw StoreDown(words);
  }
  PGconn* conn_;
  struct Hash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> prepared_;
};

// Holds only the URL: each Connect opens a fresh libpq connection, which makes the tables if
// needed.
class PgStore final : public Store {
 public:
  explicit PgStore(std::string url) : url_(std::move(url)) {}

 protected:
  std::unique_ptr<Connection> Connect() override { return std::make_unique<PgConnection>(url_); }

 private:
  std::string url_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgres(const std::string& url) {
  return std::make_unique<PgStore>(url);
}

}  // namespace pukonbo::server

/*
 * Opens the store that the URL's prefix chooses and keeps a pool of idle connections. Take hands
 * out one from the pool, or a new one from Connect, and the Lease's destructor gives it back
 * through Return, which keeps only healthy ones.
 */
#include "server/store.h"

#include <stdexcept>

namespace pukonbo::server {

std::unique_ptr<Store> OpenSqlite(const std::string& path);
std::unique_ptr<Store> OpenPostgres(const std::string& url);

std::unique_ptr<Store> Store::Open(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) {
    // Seven characters, the length of "sqlite:", are cut, so "sqlite:" alone leaves an empty path.
    const std::string path = url.substr(7);
    if (path.empty()) throw std::invalid_argument("--db sqlite: needs a file: sqlite:PATH");
    return OpenSqlite(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return OpenPostgres(url);
  throw std::invalid_argument("--db takes sqlite:PATH or postgresql://...");
}

std::vector<Row> Connection::Query(std::string_view sql, const std::vector<Value>& params) {
  std::vector<Row> rows;
  Each(sql, params, [&rows](const std::string_view* columns, int count) {
    rows.emplace_back(columns, columns + count);
  });
  return rows;
}

Store::Lease Store::Take() {
  {
    // The lock covers only the pool; Connect runs outside it, so a slow or failing connection
    // holds up no other request.
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<Connection> c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
  }
  return Lease(*this, Connect());
}

void Store::Return(std::unique_ptr<Connection> c) {
  // A lost connection is dropped: the next request makes a new one, so the
  // server serves again as soon as the database is back.
  if (!c->Healthy()) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(c));
}

}  // namespace pukonbo::server

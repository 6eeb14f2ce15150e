// The database behind the server, SQLite or PostgreSQL, through one small
// interface: both take the same SQL, with parameters written $1, $2, ...
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pukonbo::server {

using Value = std::variant<std::int64_t, std::string>;
// One row: every column as text (NULL as empty), as both libraries give it.
using Row = std::vector<std::string>;

// The database does not answer: the request gets 503 with these words.
class StoreDown : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The disk under the database is full: the request gets 507 with these
// words, and the statement changed nothing.
class StoreFull : public StoreDown {
 public:
  using StoreDown::StoreDown;
};

// One row's columns as text (NULL as empty), valid only during the call.
using RowVisitor = std::function<void(const std::string_view* columns, int count)>;

class Connection {
 public:
  virtual ~Connection() = default;
  // Runs one statement, prepared once per connection, and hands each row to
  // visit without copying it; each statement commits on its own, durably,
  // before this returns. Throws StoreDown (or StoreFull).
  virtual void Each(std::string_view sql, const std::vector<Value>& params,
                    const RowVisitor& visit) = 0;
  // The same, the rows copied out.
  std::vector<Row> Query(std::string_view sql, const std::vector<Value>& params);
  // False once the connection is lost; it is then dropped and made again.
  virtual bool Healthy() const = 0;
};

class Store {
 public:
  // "sqlite:PATH" or "postgresql://...": throws std::invalid_argument with
  // words for anything else. The tables are made when first connected.
  static std::unique_ptr<Store> Open(const std::string& url);
  virtual ~Store() = default;

  // A connection for one request, returned to the pool when the lease ends.
  class Lease {
   public:
    Lease(Store& store, std::unique_ptr<Connection> c) : store_(store), c_(std::move(c)) {}
    Lease(Lease&&) = default;
    ~Lease() {
      if (c_) store_.Return(std::move(c_));
    }
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    Store& store_;
    std::unique_ptr<Connection> c_;
  };
  Lease Take();

 protected:
  // A new connection with the tables made: throws StoreDown.
  virtual std::unique_ptr<Connection> Connect() = 0;

 private:
  void Return(std::unique_ptr<Connection> c);
  std::vector<std::unique_ptr<Connection>> idle_;
  std::mutex mutex_;
};

}  // namespace pukonbo::server

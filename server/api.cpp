#include "server/api.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/name.h"
#include "server/verify.h"

namespace pukonbo::server {
namespace {

using nlohmann::json;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string Iso8601(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& words) {
  Reply(res, status, json{{"error", words}});
}

std::int64_t Number(const std::string& text) { return std::stoll(text); }

class Api {
 public:
  explicit Api(const ApiOptions& options) : o_(options) {}

  // False, with 429 sent, once the address has made more POSTs this minute
  // than the limit. The count lives in the database, shared by every process.
  bool Admit(const httplib::Request& req, httplib::Response& res) {
    if (o_.rate_limit <= 0) return true;
    const std::int64_t minute = NowMs() / 60000;
    auto c = o_.store->Take();
    const auto rows = c->Query(
        "INSERT INTO hits (addr, minute, n) VALUES ($1, $2, 1) "
        "ON CONFLICT (addr, minute) DO UPDATE SET n = hits.n + 1 RETURNING n",
        {req.remote_addr, minute});
    const std::int64_t n = rows.empty() ? 0 : Number(rows[0][0]);
    if (n == 1) c->Query("DELETE FROM hits WHERE minute < $1", {minute - 1});
    if (n > o_.rate_limit) {
      Refuse(res, 429,
             "too many requests from this address: at most " + std::to_string(o_.rate_limit) +
                 " a minute");
      return false;
    }
    return true;
  }

  void Ticket(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    server::Ticket ticket;
    const std::string text = IssueTicket(o_.key, NowMs(), ticket);
    Reply(res, 201, json{{"ticket", text}, {"seed", ticket.seed}});
  }

  void Submit(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return Refuse(res, 400, "the body is not JSON (or not UTF-8)");
    if (!body.is_object()) return Refuse(res, 400, "the body is not a JSON object");
    for (const char* field : {"ticket", "name", "replay"}) {
      if (!body.contains(field)) return Refuse(res, 400, std::string("no ") + field);
      if (!body[field].is_string())
        return Refuse(res, 400, std::string("the ") + field + " is not a string");
    }
    std::string name, why;
    if (!CheckName(body["name"].get<std::string>(), name, why)) return Refuse(res, 400, why);

    const std::string ticket_text = body["ticket"].get<std::string>();
    const std::int64_t now = NowMs();
    server::Ticket ticket;
    switch (CheckTicket(o_.key, ticket_text, now, ticket)) {
      case TicketCheck::kForged:
        return Refuse(res, 403, "the ticket is not one of ours");
      case TicketCheck::kExpired:
        return Refuse(res, 403, "the ticket has expired (24 h)");
      case TicketCheck::kGood:
        break;
    }
    auto c = o_.store->Take();
    if (!c->Query("SELECT 1 FROM scores WHERE ticket = $1", {ticket_text}).empty())
      return Refuse(res, 409, "the ticket is already used");

    // A game of K ticks takes K/64 s: no more ticks than the time since the
    // ticket, and 2 s of allowance, could have been played.
    const std::int64_t elapsed = now > ticket.issued_ms ? now - ticket.issued_ms : 0;
    const long long max_ticks = (64 * elapsed + 2 * 64 * 1000) / 1000;
    const std::string replay = body["replay"].get<std::string>();
    const Verdict verdict = VerifyReplay(replay, ticket.seed, max_ticks);
    if (!verdict.ok) return Refuse(res, 422, "the replay does not verify: " + verdict.error);

    // Spent and stored in one statement: a ticket spent at once elsewhere
    // loses here, and nothing is half-stored.
    const auto inserted = c->Query(
        "INSERT INTO scores (ticket, name, score, ticks, played, replay) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (ticket) DO NOTHING RETURNING id",
        {ticket_text, name, std::int64_t{verdict.score}, std::int64_t{verdict.ticks}, now, replay});
    if (inserted.empty()) return Refuse(res, 409, "the ticket is already used");
    const std::int64_t id = Number(inserted[0][0]);
    const auto before = c->Query(
        "SELECT COUNT(*) FROM scores WHERE id <> $1 AND (score > $2 OR (score = $2 AND ticks <= "
        "$3))",
        {id, std::int64_t{verdict.score}, std::int64_t{verdict.ticks}});
    Reply(res, 201,
          json{{"id", id},
               {"score", verdict.score},
               {"ticks", verdict.ticks},
               {"rank", 1 + Number(before[0][0])}});
  }

  void Scores(const httplib::Request& req, httplib::Response& res) {
    long limit = 10;
    if (req.has_param("limit")) {
      const std::string text = req.get_param_value("limit");
      if (text.empty() || text.size() > 3 ||
          text.find_first_not_of("0123456789") != std::string::npos ||
          (limit = std::stol(text)) < 1 || limit > 100)
        return Refuse(res, 400, "limit is a whole number from 1 to 100");
    }
    auto c = o_.store->Take();
    const auto rows = c->Query(
        "SELECT id, name, score, ticks, played FROM scores "
        "ORDER BY score DESC, ticks, played, id LIMIT $1",
        {std::int64_t{limit}});
    json scores = json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      scores.push_back(json{{"id", Number(r[0])},
                            {"rank", i + 1},
                            {"name", r[1]},
                            {"score", Number(r[2])},
                            {"ticks", Number(r[3])},
                            {"played", Iso8601(Number(r[4]))}});
    }
    Reply(res, 200, json{{"scores", scores}});
  }

  void Replay(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (id.size() > 18) return Refuse(res, 404, "no such entry");
    auto c = o_.store->Take();
    const auto rows = c->Query("SELECT replay FROM scores WHERE id = $1", {Number(id)});
    if (rows.empty()) return Refuse(res, 404, "no such entry");
    res.set_header("Cache-Control", "no-store");
    res.set_content(rows[0][0], "text/plain; charset=utf-8");
  }

  void Health(httplib::Response& res) {
    auto c = o_.store->Take();
    c->Query("SELECT 1", {});
    Reply(res, 200, json{{"status", "the database answers"}});
  }

 private:
  ApiOptions o_;
};

// A handler whose database does not answer gives 503 with its words.
template <class F>
httplib::Server::Handler Guarded(F f) {
  return [f](const httplib::Request& req, httplib::Response& res) {
    try {
      f(req, res);
    } catch (const StoreDown& e) {
      Refuse(res, 503, std::string("the database does not answer: ") + e.what());
    }
  };
}

}  // namespace

void AddApi(httplib::Server& server, const ApiOptions& options) {
  auto api = std::make_shared<Api>(options);
  server.Post("/api/tickets", Guarded([api](const auto& q, auto& s) { api->Ticket(q, s); }));
  server.Post("/api/scores", Guarded([api](const auto& q, auto& s) { api->Submit(q, s); }));
  server.Get("/api/scores", Guarded([api](const auto& q, auto& s) { api->Scores(q, s); }));
  server.Get(R"(/api/scores/(\d+)/replay)",
             Guarded([api](const auto& q, auto& s) { api->Replay(q, s); }));
  server.Get("/healthz", Guarded([api](const auto&, auto& s) { api->Health(s); }));
  server.set_payload_max_length(kLargestBody);
  // Whatever httplib refuses itself (413, 404, 400) still answers in words.
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* words = res.status == 413   ? "the body is larger than 1 MiB"
                            : res.status == 404 ? "nothing here"
                            : res.status == 405 ? "not allowed here"
                                                : "the request is not understood";
        Refuse(res, res.status, words);
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown";
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& x) {
          what = x.what();
        } catch (...) {
        }
        Refuse(res, 500, "the server failed: " + what);
      });
}

}  // namespace pukonbo::server

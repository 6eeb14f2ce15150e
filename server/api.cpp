/*
 * Serves the game's score API over HTTP. A client takes a ticket with a seed, plays, then posts
 * the ticket, a name and the replay; the replay is checked against the rules before it is stored
 * and ranked. One Api object, shared by every route through a shared_ptr, holds the store, the
 * ticket key and the POST rate limit, and each handler takes its own connection from the store.
 * Guarded turns database failures into 503 or 507 answers, and the server's error and exception
 * handlers give every other failure a JSON body.
 */
#include "server/api.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/name.h"
#include "server/verify.h"

namespace pukonbo::server {
namespace {

using nlohmann::json;

// Wall-clock milliseconds; ticket times, the rate-limit minute and the played column all use it,
// so they compare with one another.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void AppendIso8601(std::string& out, std::int64_t ms) {
  // Whole seconds only: 1500 ms is written as 1970-01-01T00:00:01Z.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  out.append(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& words) {
  Reply(res, status, json{{"error", words}});
}

// Text that does not start with a number, or is out of range, gives 0 and raises nothing.
std::int64_t Number(std::string_view text) {
  std::int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

class Api {
 public:
  explicit Api(const ApiOptions& options) : o_(options) {}

  // False, with 429 sent, once the address has made more POSTs this minute
  // than the limit. The count lives in the database, shared by every process.
  bool Admit(const httplib::Request& req, httplib::Response& res) {
    // A limit of 0 or less turns counting off and never touches the database.
    if (o_.rate_limit <= 0) return true;
    // 125000 ms is minute 2.
    const std::int64_t minute = NowMs() / 60000;
    auto c = o_.store->Take();
    const auto rows = c->Query(
        "INSERT INTO hits (addr, minute, n) VALUES ($1, $2, 1) "
        "ON CONFLICT (addr, minute) DO UPDATE SET n = hits.n + 1 RETURNING n",
        {req.remote_addr, minute});
    const std::int64_t n = rows.empty() ? 0 : Number(rows[0][0]);
    // The first hit of an address in a minute prunes rows older than the minute before, so the
    // table keeps about two minutes of counts.
    if (n == 1) c->Query("DELETE FROM hits WHERE minute < $1", {minute - 1});
    // With the limit 120, the 121st POST in a minute is the first refused; refused POSTs still
    // raise the count.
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
    // The seed is sent beside the ticket text for the client to play with.
    Reply(res, 201, json{{"ticket", text}, {"seed", ticket.seed}});
  }

  void Submit(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    // Parse errors give a discarded value instead of throwing.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return Refuse(res, 400, "the body is not JSON (or not UTF-8)");
    if (!body.is_object()) return Refuse(res, 400, "the body is not a JSON object");
    // Each field is checked as a string first, so the get<std::string> calls below cannot throw.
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
    // An early refusal before the costly replay check; the insert below still settles a race.
    if (!c->Query("SELECT 1 FROM scores WHERE ticket = $1", {ticket_text}).empty())
      return Refuse(res, 409, "the ticket is already used");

    // A game of K ticks takes K/64 s: no more ticks than the time since the
    // ticket, and 2 s of allowance, could have been played.
    const std::int64_t elapsed = now > ticket.issued_ms ? now - ticket.issued_ms : 0;
    // Issued 10 s ago: (640000 + 128000) / 1000 = 768 ticks, or 12 s of play.
    const long long max_ticks = (64 * elapsed + 2 * 64 * 1000) / 1000;
    const std::string replay = body["replay"].get<std::string>();
    const auto verify_start = std::chrono::steady_clock::now();
    const Verdict verdict = VerifyReplay(replay, ticket.seed, max_ticks);
    const auto verified = std::chrono::steady_clock::now();
    if (!verdict.ok) return Refuse(res, 422, "the replay does not verify: " + verdict.error);

    // Spent and stored in one statement: a ticket spent at once elsewhere
    // loses here, and nothing is half-stored.
    const auto inserted = c->Query(
        "INSERT INTO scores (ticket, name, score, ticks, played, replay) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (ticket) DO NOTHING RETURNING id",
        {ticket_text, name, std::int64_t{verdict.score}, std::int64_t{verdict.ticks}, now, replay});
    // Empty when another request stored this ticket after the check above.
    if (inserted.empty()) return Refuse(res, 409, "the ticket is already used");
    const std::int64_t id = Number(inserted[0][0]);
    // Counts higher scores and equal scores with as few or fewer ticks, so a full tie ranks the
    // new entry behind the older ones.
    const auto before = c->Query(
        "SELECT COUNT(*) FROM scores WHERE id <> $1 AND (score > $2 OR (score = $2 AND ticks <= "
        "$3))",
        {id, std::int64_t{verdict.score}, std::int64_t{verdict.ticks}});
    // How long the rules and the store took, for the benchmark to set beside
    // the replay tool's time (a standard header; nothing secret in it).
    char timing[96];
    // snprintf writes at most sizeof timing bytes, cutting the text short if the numbers are long.
    std::snprintf(timing, sizeof timing, "verify;dur=%.3f, store;dur=%.3f",
                  Ms(verified - verify_start), Ms(std::chrono::steady_clock::now() - verified));
    res.set_header("Server-Timing", timing);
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
      // At most three digits reach stol, so it cannot throw or overflow; 0 and 101 to 999 are
      // still refused.
      if (text.empty() || text.size() > 3 ||
          text.find_first_not_of("0123456789") != std::string::npos ||
          (limit = std::stol(text)) < 1 || limit > 100)
        return Refuse(res, 400, "limit is a whole number from 1 to 100");
    }
    // The hottest answer: written straight from the rows into one string.
    // The integer columns are already decimal text from the database.
    std::string out;
    out.reserve(16 + 128 * static_cast<std::size_t>(limit));
    out += "{\"scores\":[";
    long rank = 0;
    auto c = o_.store->Take();
    c->Each(
        "SELECT id, name, score, ticks, played FROM scores "
        "ORDER BY score DESC, ticks, played, id LIMIT $1",
        {std::int64_t{limit}}, [&](const std::string_view* r, int) {
          out += rank == 0 ? "{\"id\":" : ",{\"id\":";
          // id, score and ticks go in as the database gives them; the name, chosen by players,
          // goes through AppendJsonText.
          out += r[0];
          out += ",\"rank\":";
          // The rank is the row's position in the ordering, 1 for the first.
          out += std::to_string(++rank);
          out += ",\"name\":";
          AppendJsonText(r[1], out);
          out += ",\"score\":";
          out += r[2];
          out += ",\"ticks\":";
          out += r[3];
          out += ",\"played\":\"";
          // played is stored in milliseconds and is written as UTC text.
          AppendIso8601(out, Number(r[4]));
          out += "\"}";
        });
    out += "]}";
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Type", "application/json");
    // The built string is moved into the body instead of going through set_content.
    res.body = std::move(out);
  }

  void Replay(const httplib::Request& req, httplib::Response& res) {
    // The route's (\d+) gives a nonempty run of digits.
    const std::string id = req.matches[1];
    // Eighteen digits always fit in an int64; longer ids never reach Number.
    if (id.size() > 18) return Refuse(res, 404, "no such entry");
    auto c = o_.store->Take();
    const auto rows = c->Query("SELECT replay FROM scores WHERE id = $1", {Number(id)});
    if (rows.empty()) return Refuse(res, 404, "no such entry");
    res.set_header("Cache-Control", "no-store");
    res.set_content(rows[0][0], "text/plain; charset=utf-8");
  }

  void Health(httplib::Response& res) {
    auto c = o_.store->Take();
    // A database that does not answer throws here, and Guarded turns that into 503.
    c->Query("SELECT 1", {});
    Reply(res, 200, json{{"status", "the database answers"}});
  }

 private:
  ApiOptions o_;
};

// A handler whose database does not answer gives 503 with its words.
template <class F>
httplib::Server::Handler Guarded(F f) {
  // Other exceptions pass on to the server's exception handler, which answers 500.
  return [f](const httplib::Request& req, httplib::Response& res) {
    try {
      f(req, res);
    } catch (const StoreFull& e) {
      Refuse(res, 507, std::string("the server's disk is full; nothing was stored: ") + e.what());
    } catch (const StoreDown& e) {
      Refuse(res, 503, std::string("the database does not answer: ") + e.what());
    }
  };
}

}  // namespace

void AddApi(httplib::Server& server, const ApiOptions& options) {
  // One Api is shared by every route's lambda and lives as long as they do.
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
        // A body already written, as each Refuse writes one, is kept.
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
          // Rethrown only to read its message; anything not derived from std::exception stays
          // "unknown".
          std::rethrow_exception(e);
        } catch (const std::exception& x) {
          what = x.what();
        } catch (...) {
        }
        Refuse(res, 500, "the server failed: " + what);
      });
}

}  // namespace pukonbo::server

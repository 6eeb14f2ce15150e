// The JSON API on an HTTP server: tickets, scores, replays and health.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>

#include "server/store.h"
#include "server/ticket.h"

namespace pukonbo::server {

struct ApiOptions {
  Store* store = nullptr;
  Key key{};
  int rate_limit = 120;  // POSTs a minute from one address; 0: none
};

// Adds the routes under /api and /healthz, and JSON words for every error.
void AddApi(httplib::Server& server, const ApiOptions& options);

// The largest body taken: past it, 413.
inline constexpr std::size_t kLargestBody = 1024 * 1024;

}  // namespace pukonbo::server

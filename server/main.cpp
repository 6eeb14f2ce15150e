// pukonbo-server: the page and a world score table whose every entry the
// server played again with the game's rules.
#include <httplib.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/i18n.h"
#include "server/api.h"
#include "server/store.h"
#include "server/ticket.h"

namespace {

constexpr char kUsage[] =
    "usage: pukonbo-server [--listen ADDR:PORT] [--db sqlite:PATH|postgresql://...]\n"
    "                      [--site DIR] [--secret-file PATH] [--rate-limit N] [--threads N]\n";

int Fail(const std::string& words) {
  std::cerr << "pukonbo-server: " << words << "\n";
  return 2;
}

// A whole number from low to high, or -1.
long WholeNumber(const std::string& text, long low, long high) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const long n = std::stol(text);
  return n < low || n > high ? -1 : n;
}

// Files go to systemd's state folder when there is one, else the working folder.
std::string StateFile(const char* name) {
  const char* state = std::getenv("STATE_DIRECTORY");
  return state && *state ? std::string(state) + "/" + name : std::string(name);
}

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  // The refusals (the replay reader's among them) are JSON for clients: the
  // same words whatever the language of the machine that serves them.
  pukonbo::UseEnglish();
  std::string listen = "127.0.0.1:8080";
  std::string db = "sqlite:" + StateFile("pukonbo-scores.db");
  std::string site = PUKONBO_SITE_DIR;
  bool site_given = false;
  std::string secret = StateFile("pukonbo-ticket.key");
  long rate_limit = 120, threads = 16;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg != "--listen" && arg != "--db" && arg != "--site" && arg != "--secret-file" &&
        arg != "--rate-limit" && arg != "--threads")
      return Fail("unknown option " + arg + " (see --help)");
    if (i + 1 == argc) return Fail(arg + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--listen") listen = value;
    if (arg == "--db") db = value;
    if (arg == "--site") site = value, site_given = true;
    if (arg == "--secret-file") secret = value;
    if (arg == "--rate-limit" && (rate_limit = WholeNumber(value, 0, 1000000000)) < 0)
      return Fail("--rate-limit takes a whole number of requests a minute (0: no limit)");
    if (arg == "--threads" && (threads = WholeNumber(value, 1, 1024)) < 0)
      return Fail("--threads takes a whole number from 1 to 1024");
  }
  const auto colon = listen.rfind(':');
  const long port =
      colon == std::string::npos ? -1 : WholeNumber(listen.substr(colon + 1), 0, 65535);
  std::string host = colon == std::string::npos ? "" : listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (port < 0 || host.empty()) return Fail("--listen takes ADDR:PORT, such as 127.0.0.1:8080");

  pukonbo::server::ApiOptions options;
  options.rate_limit = static_cast<int>(rate_limit);
  std::string error;
  if (!pukonbo::server::LoadOrMakeKey(secret, options.key, error)) return Fail(error);
  std::unique_ptr<pukonbo::server::Store> store;
  try {
    store = pukonbo::server::Store::Open(db);
  } catch (const std::invalid_argument& e) {
    return Fail(e.what());
  }
  const bool sqlite = db.rfind("sqlite:", 0) == 0;
  try {
    store->Take();  // the tables, made now
  } catch (const pukonbo::server::StoreDown& e) {
    // A file that cannot be opened is a mistake to say now; a PostgreSQL
    // that is away may come back, and is served 503 until then.
    if (sqlite) return Fail(e.what());
    std::cerr << "pukonbo-server: " << e.what() << "; answering 503 until it does\n";
  }
  options.store = store.get();

  httplib::Server server;
  server.new_task_queue = [threads] {
    return new httplib::ThreadPool(static_cast<size_t>(threads));
  };
  // Small answers go out at once, not after the peer's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  // Debian's library listens with a backlog of 5: under a flood of new
  // connections the kernel drops their SYNs and each client waits a second
  // to try again. The socket is listened on again with the system's backlog.
  int listening = -1;
  server.set_socket_options([&listening](int sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  pukonbo::server::AddApi(server, options);
  if (IsFolder(site)) {
    server.set_mount_point("/", site);
  } else if (site_given) {
    return Fail("--site " + site + " is not a folder");
  } else {
    std::cerr << "pukonbo-server: no page at " << site << "; serving the API alone\n";
  }

  const int bound =
      port == 0 ? server.bind_to_any_port(host)
                : (server.bind_to_port(host, static_cast<int>(port)) ? static_cast<int>(port) : -1);
  if (bound < 0) return Fail("cannot listen on " + listen);
  if (::listen(listening, SOMAXCONN) != 0) return Fail("cannot listen on " + listen);
  // The store is named without its URL: a PostgreSQL URL may hold a password.
  std::cerr << "pukonbo-server: serving http://"
            << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ":" << bound
            << "/ on " << (sqlite ? db : "PostgreSQL") << std::endl;
  if (!server.listen_after_bind()) return Fail("stopped listening on " + listen);
  return 0;
}

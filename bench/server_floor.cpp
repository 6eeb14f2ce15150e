// The floor of the score table's reads: the same HTTP library, with the same
// threads, answering a constant JSON of a given size, no database behind it.
//   pukonbo-server-floor BYTES   (prints "serving http://127.0.0.1:PORT/")
#include <httplib.h>
#include <sys/socket.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pukonbo-server-floor BYTES\n";
    return 2;
  }
  const std::size_t size = std::stoul(argv[1]);
  std::string body = "{\"scores\":\"";
  body.resize(size > body.size() + 2 ? size - 2 : body.size(), 'x');
  body += "\"}";
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };  // the server's default
  server.set_tcp_nodelay(true);                                        // as the server
  int listening = -1;  // listened on again with the system's backlog, as the server
  server.set_socket_options([&listening](int sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  server.Get("/api/scores", [&body](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(body, "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port < 0 || ::listen(listening, SOMAXCONN) != 0) {
    std::cerr << "pukonbo-server-floor: cannot listen\n";
    return 1;
  }
  std::cerr << "pukonbo-server-floor: serving http://127.0.0.1:" << port << "/" << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}

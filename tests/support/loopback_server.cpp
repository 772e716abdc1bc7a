/*
 * Serves one connection at a time on its own thread: run() accepts, reads and records the request,
 * asks the script for an Answer, sends it and closes the connection. The mutex guards the script
 * and the recorded requests, which the test's thread also uses. A byte that the destructor writes
 * to the wake_ pipe ends the loop, and the listening and stalled sockets are closed only after the
 * thread has been joined.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace testutil {

namespace {

Request readRequest(int conn) {
  std::string data;
  char buf[8192];
  size_t headerEnd = std::string::npos;
  size_t need = 0;
  for (;;) {
    // The 4 is the length of the blank line's "\r\n\r\n": with headerEnd 50 and a content length
    // of 10, the request is complete at 64 bytes.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + need) break;
    pollfd p{conn, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t n = recv(conn, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      std::string head = data.substr(0, headerEnd);
      // Lowercased because header names are case-insensitive. The 15 below is the length of
      // "content-length:", and stoul skips the space after it.
      for (auto& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      size_t at = head.find("content-length:");
      if (at != std::string::npos) need = std::stoul(head.substr(at + 15));
    }
  }
  Request r;
  size_t sp = data.find(' ');
  if (sp == std::string::npos) return r;
  r.method = data.substr(0, sp);
  r.target = data.substr(sp + 1, data.find(' ', sp + 1) - sp - 1);
  if (headerEnd != std::string::npos) r.body = data.substr(headerEnd + 4);
  return r;
}

std::string response(const Answer& a) {
  const std::string body = a.body ? *a.body : a.status == 200 ? "ok\n" : "";
  std::string r = "HTTP/1.1 " + std::to_string(a.status) + " Scripted\r\nConnection: close\r\n" + a.headers;
  if (a.sized) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

}  // namespace

LoopbackServer::LoopbackServer(Script script) : script_(std::move(script)) {
  listen_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 16) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  // Binding to port 0 lets the system choose a free port; this reads back the chosen number for
  // url().
  getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (pipe(wake_) != 0) throw std::runtime_error("pipe");
  thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
  char c = 'x';
  (void)!write(wake_[1], &c, 1);
  thread_.join();
  for (int fd : stalled_) close(fd);
  close(listen_);
  close(wake_[0]);
  close(wake_[1]);
}

void LoopbackServer::setScript(Script s) {
  std::lock_guard lock(mutex_);
  script_ = std::move(s);
}

std::vector<Request> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void LoopbackServer::run() {
  for (;;) {
    pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    int conn = accept(listen_, nullptr, nullptr);
    if (conn < 0) continue;
    Request req = readRequest(conn);
    Answer a;
    {
      std::lock_guard lock(mutex_);
      size_t index = requests_.size();
      requests_.push_back(req);
      // The script runs with the mutex held, so it must not call setScript, requests or
      // requestCount, which lock it again.
      if (script_) a = script_(req, index);
    }
    if (a.stall) {
      stalled_.push_back(conn);
      continue;
    }
    if (a.delay.count() > 0) {
      // Waiting on the wake pipe instead of sleeping lets the destructor cut a long delay short;
      // the request is then dropped unanswered.
      pollfd w{wake_[0], POLLIN, 0};
      if (poll(&w, 1, static_cast<int>(a.delay.count())) > 0) {
        close(conn);
        return;
      }
    }
    const std::string r = response(a);
    (void)!send(conn, r.data(), r.size(), MSG_NOSIGNAL);
    close(conn);
  }
}

}  // namespace testutil

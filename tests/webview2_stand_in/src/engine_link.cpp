/*
 * Implements the link to the engine. connect opens a loopback TCP socket and starts a detached
 * reader thread. That thread splits incoming bytes into lines and posts each parsed object to the
 * main thread, where dispatch hands replies to the matching request and events to the view's
 * handler. When the socket ends, end is posted after every earlier line. It answers outstanding
 * requests and tells each view the engine is lost. record reaches the newest link through a weak
 * pointer, so it never keeps a link alive.
 */
#include "engine_link.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "main_thread.h"

namespace paneloom::webview2_stand_in {

namespace {

// The latest link, for records made where no view is at hand.
std::mutex latest_lock;
// A weak pointer, so recording never keeps a finished link alive.
std::weak_ptr<EngineLink> latest;

}  // namespace

std::optional<std::uint16_t> engine_port() {
  const char* text = std::getenv("PANELOOM_WEBVIEW2_STAND_IN_PORT");
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const unsigned long port = std::strtoul(text, &end, 10);
  // Trailing text, 0 or a value past 65535 all count as no port. For example, "8080x" stops at
  // "x".
  if (*end != '\0' || port == 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::shared_ptr<EngineLink> EngineLink::connect(std::uint16_t port, HRESULT* failure) {
  WSADATA data;
  if (const int started = WSAStartup(MAKEWORD(2, 2), &data); started != 0) {
    *failure = HRESULT_FROM_WIN32(started);
    return nullptr;
  }
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket == INVALID_SOCKET ||
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == SOCKET_ERROR) {
    *failure = HRESULT_FROM_WIN32(WSAGetLastError());
    if (socket != INVALID_SOCKET) closesocket(socket);
    return nullptr;
  }
  const BOOL no_delay = TRUE;
  // Each message is one small line, so delaying small writes would only slow the round trips.
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay), sizeof(no_delay));
  std::shared_ptr<EngineLink> link(new EngineLink(socket));
  {
    const std::lock_guard<std::mutex> hold(latest_lock);
    latest = link;
  }
  // The thread holds a shared pointer, so the link lives at least as long as its reading.
  std::thread([link] { link->read_lines(); }).detach();
  return link;
}

EngineLink::~EngineLink() { closesocket(socket_); }

void EngineLink::send(const json& message) {
  // The replace handler turns invalid UTF-8 into replacement characters instead of throwing.
  const std::string line = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  // Held for the whole line, so lines sent from different threads never interleave.
  const std::lock_guard<std::mutex> hold(send_lock_);
  for (std::size_t sent = 0; sent < line.size();) {
    const int wrote = ::send(socket_, line.data() + sent, static_cast<int>(line.size() - sent), 0);
    if (wrote <= 0) return;  // the reader sees the end and reports it
    sent += static_cast<std::size_t>(wrote);
  }
}

void EngineLink::request(json message, std::function<void(const json&)> reply) {
  if (lost_) {
    // Posted rather than called here, so the reply runs later on the main thread, as a real one
    // would.
    post_to_main_thread([reply = std::move(reply)] { reply(json{{"lost", true}}); });
    return;
  }
  const std::int64_t id = next_id_++;
  message["id"] = id;
  pending_[id] = std::move(reply);
  send(message);
}

void EngineLink::route_events(std::int64_t view, std::function<void(const json&)> handler) {
  if (handler) {
    views_[view] = std::move(handler);
  } else {
    views_.erase(view);
  }
}

// The reading thread: each line is handled on the main thread, in the order it came.
void EngineLink::read_lines() {
  std::string buffer;
  char chunk[65536];
  const auto self = shared_from_this();
  for (;;) {
    const int got = ::recv(socket_, chunk, sizeof(chunk), 0);
    if (got <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(got));
    // A line split across reads stays in the buffer until its newline arrives.
    for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
      // With exceptions off, malformed text parses to a discarded value, and the next check skips
      // it.
      json message = json::parse(buffer.substr(0, end), nullptr, false);
      buffer.erase(0, end + 1);
      if (!message.is_object()) continue;
      post_to_main_thread([self, message = std::move(message)] { self->dispatch(message); });
    }
  }
  // Queued behind every line already posted, so those are dispatched before the loss is reported.
  post_to_main_thread([self] { self->end(); });
}

void EngineLink::dispatch(const json& message) {
  // A message with an integer "reply" is an answer. One whose id has no pending request is
  // dropped.
  if (const auto id = message.find("reply"); id != message.end() && id->is_number_integer()) {
    const auto found = pending_.find(id->get<std::int64_t>());
    if (found == pending_.end()) return;
    auto reply = std::move(found->second);
    pending_.erase(found);
    reply(message);
    return;
  }
  const auto view = message.find("view");
  if (view == message.end() || !view->is_number_integer()) return;
  const auto found = views_.find(view->get<std::int64_t>());
  if (found != views_.end()) {
    // Working on a copy means a handler that erases its own entry does not destroy the function it
    // is running in.
    auto handler = found->second;  // a handler may forget its view
    handler(message);
  }
}

void EngineLink::end() {
  lost_ = true;
  auto pending = std::move(pending_);
  // A moved-from map is only valid in an unspecified state, so it is emptied explicitly.
  pending_.clear();
  for (auto& [id, reply] : pending) reply(json{{"lost", true}});
  // Copied so that handlers may forget their views while this loop runs.
  auto views = views_;
  for (auto& [id, handler] : views) handler(json{{"event", "engine_lost"}});
}

void record(json entry) {
  std::shared_ptr<EngineLink> link;
  {
    const std::lock_guard<std::mutex> hold(latest_lock);
    link = latest.lock();
  }
  // Set after the caller's fields, so it replaces any "op" the entry carried.
  entry["op"] = "record";
  if (link) link->send(entry);
}

}  // namespace paneloom::webview2_stand_in

#pragma once
// What the dispatch harness gives the dispatcher in place of the window shell: an application
// handle whose channels print their messages, and one lock that keeps every output line whole.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/app_handle.h"

namespace paneloom::harness {

/** Writes whole lines to standard output, one at a time, from any thread. */
class LinePrinter {
 public:
  /** false once standard output is gone, or once the printer is closed. */
  bool print(const std::string& line);
  /** Nothing is printed any more: the harness is ending. */
  void close();

 private:
  std::mutex mutex_;
  bool closed_ = false;
};

/** Prints each message as {"channel": id, "message": text}. */
class PrintingChannel : public shell::OutputChannel {
 public:
  PrintingChannel(std::uint64_t id, LinePrinter& printer) : id_(id), printer_(printer) {}

  bool send(std::string message) override;
  std::uint64_t id() const override { return id_; }

 private:
  const std::uint64_t id_;
  LinePrinter& printer_;
};

class HarnessAppHandle : public shell::AppHandle {
 public:
  explicit HarnessAppHandle(LinePrinter& printer) : printer_(printer) {}

  shell::ManagedState& state() override { return state_; }
  /** One channel per id, made on first use: the page side of a channel is the harness's output. */
  shell::OutputChannelPtr channel(std::uint64_t id) override;
  const std::string& identifier() const override { return identifier_; }

  /** True once nothing but the handle holds any of its channels: every session has let go. */
  bool channels_released();

 private:
  LinePrinter& printer_;
  shell::ManagedState state_;
  std::mutex channels_mutex_;
  std::map<std::uint64_t, shell::OutputChannelPtr> channels_;
  const std::string identifier_ = "com.tavic.paneloom";
};

}  // namespace paneloom::harness

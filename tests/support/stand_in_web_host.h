#pragma once
// A web host for tests: records what the shell asks of it and runs posted tasks when told.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/web_host.h"

namespace paneloom::testing {

class StandInWebHost final : public shell::WebHost {
 public:
  void navigate(const std::string& address) override { addresses.push_back(address); }
  void add_startup_script(const std::string& script) override { startup_scripts.push_back(script); }
  using shell::WebHost::run_script;
  void run_script(const std::string& script, std::function<void(bool)> done) override {
    scripts.push_back(script);
    if (done) script_results.push_back(std::move(done));
  }
  void post_message(const std::string& text) override { messages.push_back(text); }
  void post_task(std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }

  /** Runs the tasks posted so far, as the main loop would; how many ran. */
  int run_tasks() {
    std::deque<std::function<void()>> tasks;
    {
      const std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    return static_cast<int>(tasks.size());
  }

  std::vector<std::string> addresses;
  std::vector<std::string> startup_scripts;
  std::vector<std::string> scripts;
  std::vector<std::function<void(bool)>> script_results;  // for the test to call
  std::vector<std::string> messages;                      // posted to the page

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace paneloom::testing

#include "pty/session_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/os/os_error.h"
#include "platform/os/thread.h"
#include "pty/session_threads.h"

namespace paneloom::pty {

// Owned jointly by the session's handle and the thread, so that either may go first.
struct SessionWriter::Shared {
  explicit Shared(std::unique_ptr<platform::pty::InputWriter> input) : writer(std::move(input)) {}

  struct Job {
    std::string bytes;
    Done done;
  };

  // The writer is used by the thread alone, except for cancel(), which may come from any thread.
  const std::unique_ptr<platform::pty::InputWriter> writer;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> jobs;
  // Of the queued jobs and the one being written.
  std::size_t pending_bytes = 0;
  bool closing = false;
};

namespace {

void run_writer(std::shared_ptr<SessionWriter::Shared> shared) {
  for (;;) {
    SessionWriter::Shared::Job job;
    bool closing = false;
    {
      std::unique_lock lock(shared->mutex);
      shared->changed.wait(lock, [&] { return shared->closing || !shared->jobs.empty(); });
      if (shared->jobs.empty()) return;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
      closing = shared->closing;
    }
    // Once closing, the writer is cancelled and write_all fails at once; every job is still answered.
    Status result =
        closing ? Status(Err{platform::os::cancelled_error_text()}) : shared->writer->write_all(job.bytes);
    {
      std::lock_guard lock(shared->mutex);
      shared->pending_bytes -= job.bytes.size();
    }
    job.done(std::move(result));
  }
}

}  // namespace

Result<SessionWriter> SessionWriter::start(std::unique_ptr<platform::pty::InputWriter> writer) {
  auto shared = std::make_shared<Shared>(std::move(writer));
  if (auto started =
          platform::os::start_detached_thread(kSessionThreadStackBytes, [shared] { run_writer(shared); });
      !started)
    return std::move(started).take_error();
  return SessionWriter(std::move(shared));
}

SessionWriter::~SessionWriter() {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
  }
  shared_->changed.notify_all();
  shared_->writer->cancel();
}

void SessionWriter::write(std::string bytes, Done done) {
  bool queued = false;
  {
    std::lock_guard lock(shared_->mutex);
    queued = bytes.size() <= kInputQueueLimit - shared_->pending_bytes;
    if (queued) {
      shared_->pending_bytes += bytes.size();
      shared_->jobs.push_back({std::move(bytes), std::move(done)});
    }
  }
  if (!queued) return done(Err{"input queue full: the shell is not reading its input"});
  shared_->changed.notify_all();
}

}  // namespace paneloom::pty

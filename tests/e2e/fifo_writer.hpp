// The writer of a FIFO for the end-to-end tests, from a thread of its own: once a reader
// has the FIFO open, it writes its bytes and closes it, so that the reader meets the end
// there. It gives up after twenty seconds without a reader. Its end is closed on exec, so
// that a program that the test starts meanwhile never holds it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace e2e {

class FifoWriter {
 public:
  FifoWriter(const std::filesystem::path& path, std::string bytes)
      : thread_([path, bytes = std::move(bytes)] {
          using Clock = std::chrono::steady_clock;
          int fd = -1;
          for (auto end = Clock::now() + std::chrono::seconds(20); fd < 0 && Clock::now() < end;) {
            fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          if (fd < 0) return;
          fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
          for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
          }
          close(fd);
        }) {}
  ~FifoWriter() { thread_.join(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::thread thread_;
};

}  // namespace e2e

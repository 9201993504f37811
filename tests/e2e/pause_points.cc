#include "e2e/pause_points.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wortreg::testing {

PausePoints::PausePoints(const std::string& dir) : dir_(dir) { mkdir(dir_.c_str(), 0700); }

std::string PausePoints::Fifo(const std::string& step, const char* end) const {
  return dir_ + "/" + step + end;
}

void PausePoints::Arm(const std::string& step) {
  mkfifo(Fifo(step, ".at").c_str(), 0600);
  mkfifo(Fifo(step, ".go").c_str(), 0600);
}

bool PausePoints::WaitAt(const std::string& step) {
  // Open without waiting for the writer; a FIFO that no writer has opened
  // yet polls as empty, not as ended.
  int fd = open(Fifo(step, ".at").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  pollfd wait = {fd, POLLIN, 0};
  int ready;
  while ((ready = poll(&wait, 1, 60 * 1000)) < 0 && errno == EINTR) {
  }
  char byte = 0;
  bool came = ready == 1 && read(fd, &byte, 1) == 1;
  close(fd);
  return came;
}

void PausePoints::Release(const std::string& step, bool again) {
  if (!again) unlink(Fifo(step, ".at").c_str());
  // The process opens its end right after it said it came.
  int fd = open(Fifo(step, ".go").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  char byte = 1;
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}

}  // namespace wortreg::testing

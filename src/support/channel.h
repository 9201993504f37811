// Channel: a bounded first-in, first-out queue between two threads.
#ifndef WORTREG_SUPPORT_CHANNEL_H_
#define WORTREG_SUPPORT_CHANNEL_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace wortreg {

// Items go in at one end and come out at the other in the order they went
// in; a full channel holds up the sender, an empty one the receiver. Once
// cancelled, sending and receiving stop at once on both ends: Send returns
// false, Receive nothing. Once closed, nothing more goes in, and what is in
// still comes out before Receive gives nothing.
template <class T>
class Channel {
 public:
  explicit Channel(size_t capacity) : capacity_(capacity) {}

  bool Send(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    not_full_.wait(lock, [&] { return cancelled_ || closed_ || items_.size() < capacity_; });
    if (cancelled_ || closed_) return false;
    items_.push_back(std::move(item));
    not_empty_.notify_one();
    return true;
  }

  // The next item; nothing once cancelled, or once closed and empty.
  std::optional<T> Receive() {
    std::unique_lock<std::mutex> lock(mutex_);
    not_empty_.wait(lock, [&] { return cancelled_ || closed_ || !items_.empty(); });
    if (cancelled_ || items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    not_full_.notify_one();
    return item;
  }

  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    not_full_.notify_all();
    not_empty_.notify_all();
  }

  void Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    not_full_.notify_all();
    not_empty_.notify_all();
  }

 private:
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable not_full_, not_empty_;
  std::deque<T> items_;
  bool cancelled_ = false;
  bool closed_ = false;
};

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_CHANNEL_H_

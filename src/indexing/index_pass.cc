#include "indexing/index_pass.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "index/seen_words.h"
#include "indexing/pass_tuning.h"
#include "indexing/roads.h"
#include "platform/platform.h"
#include "stemming/stem_word.h"
#include "support/failures.h"
#include "support/mutex.h"
#include "text/word_bytes.h"
#include "text/word_scanner.h"

namespace wortreg {
namespace {

// Runs `work`; returns its failure, if any.
std::exception_ptr FailureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// How many words are looked up at a time when a part's words are put in
// order through the run's set.
constexpr size_t kMergeBatch = 4096;

// The words a thread met first in a part, in order, end to end.
struct FirstMet {
  // On the heap, whose freed memory the next part reuses, rather than in
  // fresh pages.
  std::string bytes;
  std::vector<uint32_t> lengths;

  void Keep(std::string_view word) {
    lengths.push_back(static_cast<uint32_t>(word.size()));
    bytes.append(word);
  }
  // Keeps the memory, for the next part.
  void Clear() {
    bytes.clear();
    lengths.clear();
  }
  void Free() {
    std::string().swap(bytes);
    std::vector<uint32_t>().swap(lengths);
  }
  // Calls each(batch) for the words in order, each word with the readable
  // bytes the word sets want behind it.
  template <class Each>
  void ForEachBatch(Each each) {
    bytes.append(kWordReadable, '\0');
    std::vector<std::string_view> batch;
    size_t offset = 0;
    for (size_t i = 0; i < lengths.size(); i += kMergeBatch) {
      batch.clear();
      for (size_t j = i; j < std::min(lengths.size(), i + kMergeBatch); ++j) {
        batch.emplace_back(bytes.data() + offset, lengths[j]);
        offset += lengths[j];
      }
      each(WordBatch(batch));
    }
  }
};

// A block's bytes, read into it in place, with BufferedInput::kPadding
// readable bytes behind them.
class BlockBytes {
 public:
  char* data() { return data_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // Makes room for `more` bytes and the padding behind them.
  void Reserve(size_t more) {
    size_t needed = size_ + more + BufferedInput::kPadding;
    if (needed <= capacity_) return;
    size_t capacity = std::max(needed, capacity_ + capacity_ / 2);
    std::unique_ptr<char[]> grown(new char[capacity]);  // Left uninitialized.
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  void Append(std::string_view bytes) {
    Reserve(bytes.size());
    std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // REQUIRES: the bytes are written behind size() (Reserve).
  void Grow(size_t n) { size_ += n; }
  void Resize(size_t n) { size_ = n; }
  // Zeroes the padding; a block that got no memory is left empty.
  void Pad() {
    if (capacity_ < size_ + BufferedInput::kPadding) {
      size_ = 0;
      return;
    }
    std::memset(data_.get() + size_, 0, BufferedInput::kPadding);
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A part of the text: a stretch of a regular file, or a block of a stream
// (or, with the whole plan, all of the text).
struct Part {
  size_t number = 0;  // In text order, from 0.
  uint64_t start = 0, end = UINT64_MAX;  // A stretch's bytes.
  BlockBytes block;
  std::exception_ptr read_failure;       // The read that ended a block.
  bool last = false;  // The text ends with it.
  // Written by the thread that finds it, read by others once `found`.
  FirstMet words;
  std::exception_ptr failure;  // Met while it was found.
  bool end_marked = false;
  bool found = false;  // Under the pass's mutex.

  bool Closes() const { return end_marked || failure || read_failure; }
};

// A worker's own: its set of words met, its collator, and the chunks it
// has prepared.
struct Worker {
  std::optional<SeenWords> seen;
  std::optional<TextCollator> collator;
  ScanScratch scratch;
  uint64_t drained = 0;  // The last chunks offered it has taken from.
};

class Pass {
 public:
  Pass(PassInput& in, const PassTuning& tuning)
      : in_(in),
        tuning_(tuning),
        target_{in.rules, in.index, {}},
        bound_(1 + tuning.workers + tuning.ahead) {
    seen_.emplace(platform::RandomSeed());
    spare_blocks_.reserve(bound_);
    spare_words_.reserve(bound_);
  }
  ~Pass() {
    {
      MutexLock lock(mutex_);
      stopping_ = true;
    }
    changed_.NotifyAll();
    for (std::thread& worker : workers_) worker.join();
  }

  void Run();

 private:
  enum class Step { kInline, kCommit, kHelp };

  void StartWorkers();
  void Work() EXCLUDES(mutex_);
  Part* TakeFree() REQUIRES(mutex_);
  void MakeStretch(Part& part) REQUIRES(mutex_);
  void TakeSpareWords(Part& part) REQUIRES(mutex_);
  void ReadAhead() EXCLUDES(mutex_);
  bool ReadBlock(Part& part);
  bool Scan(Part& part, const std::function<void(WordBatch)>& on_words, ScanScratch& scratch);
  void FindInline(Part& part);
  void FindAhead(Part& part, SeenWords& set, ScanScratch& scratch, Worker* worker);
  void PrepareOffered(Worker& worker) EXCLUDES(mutex_);
  void CommitFound(Part& part);
  void CommitWords(std::span<const std::string_view> fresh);
  void Committed() EXCLUDES(mutex_);
  void Share(const std::function<void()>& there, const std::function<void()>& here) EXCLUDES(mutex_);

  PassInput& in_;
  const PassTuning tuning_;
  IndexTarget target_;
  std::optional<SeenWords> seen_;  // The words of the parts committed.
  std::optional<SeenWords> helping_;  // The caller's own, for parts it finds ahead.
  ScanScratch scratch_;  // The caller's.
  FirstMet inline_words_;  // New words met in a part found here, not yet committed.
  std::vector<std::string_view> fresh_;  // Words new to the run, being committed.
  const size_t bound_;  // Parts from the committing one on that may be made.

  Mutex mutex_;
  CondVar changed_;  // Of what mutex_ guards.
  std::deque<std::unique_ptr<Part>> parts_ GUARDED_BY(mutex_);  // From the committing one on.
  size_t first_ GUARDED_BY(mutex_) = 0;      // The number of parts_.front().
  size_t next_free_ GUARDED_BY(mutex_) = 0;  // The first part nobody took.
  // The last part is made, or a read failed.
  bool no_more_parts_ GUARDED_BY(mutex_) = false;
  // The first part found to close the text.
  size_t closes_at_ GUARDED_BY(mutex_) = SIZE_MAX;
  uint64_t next_start_ GUARDED_BY(mutex_) = 0;  // Of the next stretch.
  bool stopping_ GUARDED_BY(mutex_) = false;
  // Of blocks committed, to read the next into.
  std::vector<BlockBytes> spare_blocks_ GUARDED_BY(mutex_);
  // Of parts committed, for the next parts' words.
  std::vector<FirstMet> spare_words_ GUARDED_BY(mutex_);
  // Of the committing part, to prepare.
  std::shared_ptr<Chunks> chunks_ GUARDED_BY(mutex_);
  // How many times chunks_ was set; read without the mutex by a worker
  // that is finding a part, to prepare first.
  std::atomic<uint64_t> chunks_made_{0};
  // Work handed to a worker by Share: taken by one, then done.
  const std::function<void()>* task_ GUARDED_BY(mutex_) = nullptr;
  bool task_taken_ GUARDED_BY(mutex_) = false;
  bool task_done_ GUARDED_BY(mutex_) = false;
  std::exception_ptr task_failure_ GUARDED_BY(mutex_);
  // Started and joined by the caller's thread alone.
  std::vector<std::thread> workers_;
};

void Pass::Run() {
  Part* mine = nullptr;
  if (tuning_.plan != PassTuning::Plan::kBlocks) {
    // The first part is the caller's: taken before any worker starts.
    MutexLock lock(mutex_);
    mine = TakeFree();
  }
  StartWorkers();
  for (;;) {
    if (tuning_.plan == PassTuning::Plan::kBlocks) ReadAhead();
    Part* part = mine;
    Step step = Step::kInline;
    mine = nullptr;
    if (part == nullptr) {
      MutexLock lock(mutex_);
      for (;;) {
        if (first_ == next_free_) {  // Nobody took the committing part.
          part = TakeFree();
          step = Step::kInline;
          break;
        }
        if (parts_.front()->found) {
          part = parts_.front().get();
          step = Step::kCommit;
          break;
        }
        if ((part = TakeFree()) != nullptr) {
          step = Step::kHelp;
          break;
        }
        changed_.Wait(mutex_);
      }
    }
    if (step == Step::kHelp) {
      if (!helping_) helping_.emplace(platform::RandomSeed(), SeenWords::Forgetting{tuning_.finder_slots});
      FindAhead(*part, *helping_, scratch_, nullptr);
      continue;
    }
    if (step == Step::kInline) {
      FindInline(*part);
    } else {
      CommitFound(*part);
    }
    if (part->last || part->Closes()) {
      if (!workers_.empty()) {
        // The sets of words met are done with: their memory goes before
        // the sorting takes more.
        seen_.reset();
        helping_.reset();
        in_.index.SortAhead([this](const std::function<void()>& there, const std::function<void()>& here) {
          Share(there, here);
        });
      }
      return;
    }
    Committed();
  }
}

void Pass::StartWorkers() {
  for (size_t i = 0; i < tuning_.workers; ++i) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (...) {  // No more threads to be had: those started share the work.
      return;
    }
  }
}

// A worker prepares chunks where there are any, else finds the next part
// nobody took, else waits. One that cannot make its set or collator leaves
// its share to the others.
void Pass::Work() {
  Worker worker;
  try {
    worker.seen.emplace(platform::RandomSeed(), SeenWords::Forgetting{tuning_.finder_slots});
    worker.collator.emplace(in_.locale);
  } catch (...) {
    return;
  }
  MutexLock lock(mutex_);
  while (!stopping_) {
    if (task_ != nullptr && !task_taken_) {
      const std::function<void()>& task = *task_;
      task_taken_ = true;
      lock.Unlock();
      std::exception_ptr failure = FailureOf(task);
      lock.Lock();
      task_failure_ = failure;
      task_done_ = true;
      changed_.NotifyAll();
      continue;
    }
    if (chunks_made_.load() != worker.drained) {
      lock.Unlock();
      PrepareOffered(worker);
      lock.Lock();
      continue;
    }
    Part* part = nullptr;
    try {
      part = TakeFree();
    } catch (...) {
      return;  // Memory ran out for a new part: others take it.
    }
    if (part != nullptr) {
      lock.Unlock();
      FindAhead(*part, *worker.seen, worker.scratch, &worker);
      lock.Lock();
      continue;
    }
    // Every part is taken: its set is done with.
    if (no_more_parts_ && next_free_ == first_ + parts_.size()) worker.seen.reset();
    changed_.Wait(mutex_);
  }
}

// Prepares the chunks offered that nobody has taken yet.
void Pass::PrepareOffered(Worker& worker) {
  std::shared_ptr<Chunks> chunks;
  {
    MutexLock lock(mutex_);
    chunks = chunks_;
    worker.drained = chunks_made_.load();
  }
  if (chunks == nullptr) return;
  while (std::optional<size_t> c = chunks->TakeNext()) {
    PreparedRoads roads;
    PrepareRoads(in_.rules, *worker.collator, chunks->Words(*c), roads);
    chunks->Prepared(*c, std::move(roads));
  }
}

// The next part nobody took, made where it is not
// yet; nullptr where it lies beyond the bound or behind the close of the
// text, or there is none. Changes nothing where making it throws.
Part* Pass::TakeFree() {
  if (next_free_ >= first_ + bound_ || next_free_ > closes_at_) return nullptr;
  if (next_free_ == first_ + parts_.size()) {
    if (no_more_parts_ || tuning_.plan == PassTuning::Plan::kBlocks) return nullptr;
    parts_.push_back(std::make_unique<Part>());
    Part& part = *parts_.back();
    part.number = next_free_;
    TakeSpareWords(part);
    if (tuning_.plan == PassTuning::Plan::kWhole) {
      part.last = no_more_parts_ = true;
    } else {
      MakeStretch(part);
    }
    if (tuning_.parts != nullptr) ++*tuning_.parts;
  }
  return parts_[next_free_++ - first_].get();
}

// Gives the part the memory of a committed one's
// words, whose pages are there already.
void Pass::TakeSpareWords(Part& part) {
  if (spare_words_.empty()) return;
  part.words = std::move(spare_words_.back());
  spare_words_.pop_back();
}

// Cuts the next stretch at the first byte no word
// holds from stretch_size bytes on; the last goes to the end of the text.
void Pass::MakeStretch(Part& part) {
  part.start = next_start_;
  uint64_t size = in_.text.RegularSize();
  uint64_t cut = 0;
  bool found = false;
  if (size > part.start && size - part.start > tuning_.stretch_size + tuning_.stretch_size / 2) {
    try {
      found = in_.text.FindSeparator(part.start + tuning_.stretch_size, &cut);
    } catch (...) {  // No memory to look: the stretch goes to the end.
    }
  }
  if (found) {
    part.end = next_start_ = cut;
  } else {
    part.last = no_more_parts_ = true;
  }
}

// Reads blocks of the stream up to the bound.
void Pass::ReadAhead() {
  for (;;) {
    std::unique_ptr<Part> part;
    {
      MutexLock lock(mutex_);
      if (no_more_parts_ || parts_.size() >= bound_) return;
      try {
        part = std::make_unique<Part>();
      } catch (const std::bad_alloc&) {
        if (parts_.empty()) throw;  // Nothing before it to commit first.
        return;
      }
      part->number = first_ + parts_.size();
      if (!spare_blocks_.empty()) {  // Its pages are there already.
        part->block = std::move(spare_blocks_.back());
        spare_blocks_.pop_back();
      }
      TakeSpareWords(*part);
    }
    bool end_marked = ReadBlock(*part);
    part->block.Pad();
    MutexLock lock(mutex_);
    if (part->last || part->read_failure || end_marked) no_more_parts_ = true;
    parts_.push_back(std::move(part));
    if (tuning_.parts != nullptr) ++*tuning_.parts;
    changed_.NotifyAll();
  }
}

// Reads the next block: whole reads of the text into the block until
// block_size bytes, then on to the first byte no word holds, from which on
// the last read's bytes are left for the next block; or to the end mark
// (true), the end of the text or a failing read.
bool Pass::ReadBlock(Part& part) {
  BufferedInput& text = in_.text;
  BlockBytes& bytes = part.block;
  bytes.Resize(0);
  try {
    bytes.Reserve(tuning_.block_size + 2 * text.Capacity());  // The cut comes in the read after it.
    std::string_view left = text.Left();  // Behind the last block's cut.
    bytes.Append(left);
    text.Consume(left.size());
    for (size_t from = 0;;) {  // The bytes from `from` on are new.
      std::string_view fresh(bytes.data() + from, bytes.size() - from);
      const void* mark = std::memchr(fresh.data(), kEndMark, fresh.size());
      if (mark != nullptr) {  // Nothing behind it is read.
        bytes.Resize(static_cast<size_t>(static_cast<const char*>(mark) - bytes.data()) + 1);
        text.MarkEnd();
        return true;
      }
      if (from >= tuning_.block_size) {
        auto cut = std::find_if(fresh.begin(), fresh.end(), [](char c) { return !IsWordByte(c); });
        if (cut != fresh.end()) {
          size_t at = static_cast<size_t>(cut - fresh.begin());
          text.PutBack(fresh.substr(at));
          bytes.Resize(from + at);
          return false;
        }
      }
      from = bytes.size();
      bytes.Reserve(text.Capacity());
      size_t got = text.ReadOnInto(bytes.data() + bytes.size());
      if (got == 0) {
        part.last = true;
        return false;
      }
      bytes.Grow(got);
    }
  } catch (...) {
    // A read failed, or memory ran out for the bytes: as on one thread, a
    // word it cut off is lost, and the text ends there.
    size_t keep = bytes.size();
    while (keep > 0 && IsWordByte(bytes.data()[keep - 1])) --keep;
    bytes.Resize(keep);
    part.read_failure = std::current_exception();
  }
  return false;
}

// Calls on_words with the words of the part; returns whether the end mark
// ended them.
bool Pass::Scan(Part& part, const std::function<void(WordBatch)>& on_words,
                ScanScratch& scratch) {
  if (tuning_.plan == PassTuning::Plan::kWhole) {
    ScanWords(in_.text, on_words, scratch);
    return in_.text.EndMarked();
  }
  bool stretch = tuning_.plan == PassTuning::Plan::kStretches;
  BufferedInput input(in_.text.Capacity());
  if (stretch) {
    input.OpenTail(in_.text, part.start);
    input.EndAt(part.end);
  } else {
    input.OpenBlock(std::span<char>(part.block.data(), part.block.size()));
  }
  ScanWords(input, on_words, scratch);
  return input.EndMarked();
}

// Finds the committing part against the run's set, committing the new
// words as they are met, as one thread does. With workers, the new words
// are gathered and committed some thousands at a time, so that the workers
// prepare them; a read that fails comes after those before it. Raises the
// first failure.
void Pass::FindInline(Part& part) {
  if (workers_.empty()) {
    part.end_marked = Scan(part, [&](WordBatch words) {
      seen_->InsertBatch(words, [&](std::string_view word) { CommitNewWord(target_, word); });
    }, scratch_);
  } else {
    FirstMet& fresh = inline_words_;
    fresh.Clear();
    auto commit = [&] {
      fresh_.clear();
      fresh.ForEachBatch([&](WordBatch batch) { fresh_.insert(fresh_.end(), batch.begin(), batch.end()); });
      CommitWords(fresh_);
      fresh.Clear();
    };
    bool committing = false;  // A failure then is the commit's, not the read's.
    try {
      part.end_marked = Scan(part, [&](WordBatch words) {
        seen_->InsertBatch(words, [&](std::string_view word) {
          if (word.size() <= TIndexList::kLongEntry) {
            fresh.Keep(word);
            return;
          }
          committing = true;  // A long word goes in as it is, not copied.
          commit();
          CommitNewWord(target_, word);
          committing = false;
        });
        if (fresh.lengths.size() >= 4 * tuning_.chunk_size) {
          committing = true;
          commit();
          committing = false;
        }
      }, scratch_);
    } catch (...) {
      if (committing) throw;
      commit();
      throw;
    }
    commit();
  }
  if (part.read_failure) std::rethrow_exception(part.read_failure);
}

// Finds a part ahead of the commit, against `set`, which holds the words
// this thread met in the parts it found before (all of them before this
// one). A worker prepares the chunks offered meanwhile. Never throws: a
// failure is the part's.
void Pass::FindAhead(Part& part, SeenWords& set, ScanScratch& scratch, Worker* worker) {
  try {
    part.end_marked = Scan(part, [&](WordBatch words) {
      set.InsertBatch(words, [&](std::string_view word) { part.words.Keep(word); });
      // The commit waits for chunks more than for parts.
      if (worker != nullptr && chunks_made_.load(std::memory_order_relaxed) != worker->drained) {
        PrepareOffered(*worker);
      }
    }, scratch);
  } catch (...) {
    part.failure = std::current_exception();
  }
  MutexLock lock(mutex_);
  part.found = true;
  if (part.Closes()) closes_at_ = std::min(closes_at_, part.number);
  changed_.NotifyAll();
}

// Commits a part found ahead: its words not met in the parts before, then
// its failure.
void Pass::CommitFound(Part& part) {
  if (IsOutOfMemory(part.failure)) {
    // Maybe the other threads' memory: found again here, with that of the
    // parts behind it given back where it is found.
    {
      MutexLock lock(mutex_);
      if (closes_at_ == part.number) closes_at_ = SIZE_MAX;
    }
    part.words.Free();
    part.failure = nullptr;
    FindInline(part);
    return;
  }
  fresh_.clear();
  part.words.ForEachBatch([&](WordBatch batch) {
    seen_->InsertBatch(batch, [&](std::string_view word) { fresh_.push_back(word); });
  });
  CommitWords(fresh_);
  if (part.failure) std::rethrow_exception(part.failure);
  if (part.read_failure) std::rethrow_exception(part.read_failure);
}

// Commits words new to the run, in order; the workers prepare their roads
// where there are enough to share.
void Pass::CommitWords(std::span<const std::string_view> fresh) {
  if (workers_.empty() || fresh.size() < 2 * tuning_.chunk_size) {
    for (std::string_view word : fresh) CommitNewWord(target_, word);
    return;
  }
  auto chunks = std::make_shared<Chunks>(fresh, tuning_.chunk_size);
  {
    MutexLock lock(mutex_);
    chunks_ = chunks;
    ++chunks_made_;
  }
  changed_.NotifyAll();
  try {
    CommitChunks(target_, in_.collator, *chunks);
  } catch (...) {
    MutexLock lock(mutex_);
    chunks_.reset();
    throw;
  }
  MutexLock lock(mutex_);
  chunks_.reset();
}

// Runs `there` on a worker while `here` runs on this thread; where no
// worker has taken it by the time `here` is done, runs it here too. Raises
// the failure of `here`, else that of `there`.
void Pass::Share(const std::function<void()>& there, const std::function<void()>& here) {
  {
    MutexLock lock(mutex_);
    task_ = &there;
    task_taken_ = task_done_ = false;
    task_failure_ = nullptr;
  }
  changed_.NotifyAll();
  std::exception_ptr failure = FailureOf(here);
  bool taken;
  std::exception_ptr there_failure;
  {
    MutexLock lock(mutex_);
    taken = task_taken_;
    task_taken_ = true;  // No worker takes it from now on.
    if (taken) {
      while (!task_done_) changed_.Wait(mutex_);
    }
    task_ = nullptr;
    there_failure = task_failure_;
  }
  if (failure) std::rethrow_exception(failure);
  if (!taken) there();
  if (there_failure) std::rethrow_exception(there_failure);
}

// The committing part is done with: the next one commits.
void Pass::Committed() {
  {
    MutexLock lock(mutex_);
    // Their memory is kept for the next parts: room for it was made at the
    // start.
    BlockBytes& block = parts_.front()->block;
    if (block.capacity() > 0 && spare_blocks_.size() < bound_) spare_blocks_.push_back(std::move(block));
    FirstMet& words = parts_.front()->words;
    if (words.bytes.capacity() > 0 && spare_words_.size() < bound_) {
      words.Clear();
      spare_words_.push_back(std::move(words));
    }
    parts_.pop_front();
    ++first_;
  }
  changed_.NotifyAll();
}

}  // namespace

PassTuning TuningFor(const PassInput& in, size_t processors) {
  PassTuning tuning;
  const BufferedInput& text = in.text;
  size_t workers = std::min<size_t>(processors, 256) - 1;
  if (workers == 0) return tuning;
  if (text.ReadsMayWait() || text.PositionIsShared()) {
    // Read ahead only where no word can end the reads early.
    if (!EveryStrippingEnds(in.rules)) return tuning;
    tuning.plan = PassTuning::Plan::kBlocks;
    tuning.block_size = size_t{1} << 20;
  } else {
    uint64_t size = text.RegularSize();
    if (size < kStretchesFrom) return tuning;
    tuning.plan = PassTuning::Plan::kStretches;
    tuning.stretch_size = std::clamp<uint64_t>(size / (16 * processors), kStretchesFrom, kLargestStretch);
  }
  tuning.workers = workers;
  return tuning;
}

void IndexPass(PassInput in, const PassTuning& tuning) {
  Pass(in, tuning).Run();
}

// Under a memory limit, the workers' memory (stacks, sets, parts found
// ahead) would come out of what one thread has: a run that one thread
// completes could fail, or fail first with memory running out where one
// thread meets an endless word. Such a run is one thread's.
void IndexPass(PassInput in) {
  IndexPass(in, TuningFor(in, platform::MemoryLimited() ? 1 : platform::Processors()));
}

}  // namespace wortreg

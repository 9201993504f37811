// The ordered commit: the caller's thread makes the parts (PartSource),
// hands each to the workers to find (WorkerPool), and commits them in text
// order through the run's set of words met. See index_pass.h.
#include "indexing/index_pass.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/seen_words.h"
#include "indexing/part_source.h"
#include "indexing/pass_tuning.h"
#include "indexing/roads.h"
#include "indexing/worker_pool.h"
#include "platform/platform.h"
#include "stemming/stem_word.h"
#include "support/failures.h"
#include "text/word_bytes.h"
#include "text/word_scanner.h"

namespace wortreg {
namespace {

// How many words are looked up at a time when a part's words are put in
// order through the run's set.
constexpr size_t kLookupsAtOnce = 4096;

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
    for (size_t i = 0; i < lengths.size(); i += kLookupsAtOnce) {
      batch.clear();
      for (size_t j = i; j < std::min(lengths.size(), i + kLookupsAtOnce); ++j) {
        batch.emplace_back(bytes.data() + offset, lengths[j]);
        offset += lengths[j];
      }
      each(WordBatch(batch));
    }
  }
};

// A part on its way from the source to the commit. What finding it makes
// is written by whoever finds it (a worker's job, or the caller's thread)
// and read by the caller's thread once that job is done or taken back.
struct PartInFlight {
  Part part;
  FirstMet words;               // Met first by the thread that found it.
  std::exception_ptr failure;   // Met while it was found.
  bool end_marked = false;      // The end mark ended its words.
  WorkerPool::JobRef job;       // Its finding, where a worker may do it.

  // Whether the text ends with it: nothing behind it counts.
  bool Closes() const { return part.last != Part::Last::kNo || end_marked || failure; }
};

// What a worker number keeps from one job to the next, touched only by
// the jobs that run as that number.
struct WorkerState {
  std::optional<SeenWords> seen;      // For the parts it finds ahead.
  std::optional<TextCollator> collator;  // For the roads it prepares.
  ScanScratch scratch;
};

class OrderedCommit {
 public:
  OrderedCommit(PassInput& in, const PassTuning& tuning)
      : in_(in),
        tuning_(tuning),
        target_{in.rules, in.index, {}},
        source_(in.text, tuning),
        bound_(1 + tuning.workers + tuning.ahead),
        states_(MakeStates(in, tuning.workers)),
        pool_(states_.size() - 1) {
    seen_.emplace(platform::RandomSeed());
    spare_blocks_.reserve(bound_);
    spare_words_.reserve(bound_);
  }

  void Run();

 private:
  // One state for each worker and one for the caller, as many as their
  // collators could be made for.
  static std::vector<std::unique_ptr<WorkerState>> MakeStates(const PassInput& in, size_t workers);

  void TopUp();
  void FindAhead(PartInFlight& in_flight, size_t worker);
  void FindInline(PartInFlight& in_flight);
  void CommitFound(PartInFlight& in_flight);
  void CommitWords(std::span<const std::string_view> words);
  void PrepareChunks(Chunks& chunks, size_t worker);
  void Share(const std::function<void()>& there, const std::function<void()>& here);
  void Committed();
  void SortAhead();

  PassInput& in_;
  const PassTuning& tuning_;
  IndexTarget target_;
  PartSource source_;
  std::optional<SeenWords> seen_;  // The words of the parts committed.
  ScanScratch scratch_;            // The caller's, for the parts it commits as it finds.
  FirstMet inline_words_;          // New words met in a part found here, not yet committed.
  std::vector<std::string_view> new_words_;  // Being committed.
  const size_t bound_;  // Parts from the committing one on that may be made.
  std::deque<std::unique_ptr<PartInFlight>> parts_;  // From the committing one on.
  std::vector<BlockBytes> spare_blocks_;  // Of parts committed, to read the next into.
  std::vector<FirstMet> spare_words_;     // Of parts committed, for the next parts' words.
  std::vector<std::unique_ptr<WorkerState>> states_;  // By worker number.
  // Last, so that it goes first: its jobs use what is above.
  WorkerPool pool_;
};

std::vector<std::unique_ptr<WorkerState>> OrderedCommit::MakeStates(const PassInput& in, size_t workers) {
  std::vector<std::unique_ptr<WorkerState>> states;
  size_t wanted = workers == 0 ? 1 : workers + 1;
  try {
    while (states.size() < wanted) {
      auto state = std::make_unique<WorkerState>();
      if (workers > 0) state->collator.emplace(in.locale);
      states.push_back(std::move(state));
    }
  } catch (...) {  // Memory ran out: fewer workers, or none.
    if (states.size() < 2) {
      states.clear();
      states.push_back(std::make_unique<WorkerState>());
    }
  }
  return states;
}

void OrderedCommit::Run() {
  for (;;) {
    TopUp();
    PartInFlight& front = *parts_.front();
    if (front.job == nullptr || pool_.TakeBack(front.job)) {
      FindInline(front);
    } else {
      pool_.HelpUntilDone(front.job);  // Finding throws nothing.
      CommitFound(front);
    }
    if (front.Closes()) break;
    Committed();
  }
  if (pool_.Workers() > 0) SortAhead();
}

// Makes parts up to the bound, each with a job for a worker to find it;
// the committing one only where it is not made to be committed at once.
void OrderedCommit::TopUp() {
  while (!source_.Done() && parts_.size() < bound_) {
    try {
      parts_.push_back(std::make_unique<PartInFlight>());
    } catch (const std::bad_alloc&) {
      if (parts_.empty()) throw;  // Nothing before it to commit first.
      return;
    }
    PartInFlight& in_flight = *parts_.back();
    if (!spare_blocks_.empty()) {  // Its pages are there already.
      in_flight.part.block = std::move(spare_blocks_.back());
      spare_blocks_.pop_back();
    }
    if (!spare_words_.empty()) {
      in_flight.words = std::move(spare_words_.back());
      spare_words_.pop_back();
    }
    source_.Next(in_flight.part);
    if (tuning_.parts != nullptr) ++*tuning_.parts;
    if (pool_.Workers() == 0 || parts_.size() == 1) continue;
    try {
      in_flight.job = pool_.Add([this, &in_flight](size_t worker) { FindAhead(in_flight, worker); });
    } catch (const std::bad_alloc&) {  // Found here, then.
    }
  }
}

// Finds a part ahead of the commit, against the set of the worker number
// it runs as, which holds the words that number met in the parts it found
// before (all of them before this one). Between its batches of words it
// prepares chunks of the commit's, which waits for those more than for
// parts. Throws nothing: a failure is the part's.
void OrderedCommit::FindAhead(PartInFlight& in_flight, size_t worker) {
  WorkerState& state = *states_[worker];
  try {
    if (!state.seen) state.seen.emplace(platform::RandomSeed(), SeenWords::Forgetting{tuning_.ahead_set_slots});
    SeenWords& set = *state.seen;
    in_flight.end_marked = source_.Scan(in_flight.part, [&](WordBatch words) {
      set.InsertBatch(words, [&](std::string_view word) { in_flight.words.Keep(word); });
      pool_.RunUrgent(worker);
    }, state.scratch);
  } catch (...) {
    in_flight.failure = std::current_exception();
  }
}

// Finds the committing part against the run's set, committing the new
// words as they are met, as one thread does. With workers, the new words
// are gathered and committed some thousands at a time, so that the workers
// prepare them; a read that fails comes after those before it. Raises the
// first failure.
void OrderedCommit::FindInline(PartInFlight& in_flight) {
  Part& part = in_flight.part;
  if (pool_.Workers() == 0) {
    in_flight.end_marked = source_.Scan(part, [&](WordBatch words) {
      seen_->InsertBatch(words, [&](std::string_view word) { CommitNewWord(target_, word); });
    }, scratch_);
  } else {
    FirstMet& met = inline_words_;
    met.Clear();
    auto commit = [&] {
      new_words_.clear();
      met.ForEachBatch([&](WordBatch batch) { new_words_.insert(new_words_.end(), batch.begin(), batch.end()); });
      CommitWords(new_words_);
      met.Clear();
    };
    bool committing = false;  // A failure then is the commit's, not the read's.
    try {
      in_flight.end_marked = source_.Scan(part, [&](WordBatch words) {
        seen_->InsertBatch(words, [&](std::string_view word) {
          if (word.size() <= TIndexList::kLongEntry) {
            met.Keep(word);
            return;
          }
          committing = true;  // A long word goes in as it is, not copied.
          commit();
          CommitNewWord(target_, word);
          committing = false;
        });
        if (met.lengths.size() >= 4 * tuning_.chunk_size) {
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

// Commits a part found ahead: its words not met in the parts before, then
// its failure. They go past the run's caches of recent words: the set that
// kept them had not met them lately, so those seldom hold them either.
// Memory that ran out while a worker found it may be the other threads'
// doing: it is found again here, with that of the parts found ahead behind
// it given back where it is found.
void OrderedCommit::CommitFound(PartInFlight& in_flight) {
  if (IsOutOfMemory(in_flight.failure)) {
    in_flight.words.Free();
    in_flight.failure = nullptr;
    in_flight.end_marked = false;
    FindInline(in_flight);
    return;
  }
  new_words_.clear();
  in_flight.words.ForEachBatch([&](WordBatch batch) {
    seen_->InsertBatchPastCaches(batch, [&](std::string_view word) { new_words_.push_back(word); });
  });
  CommitWords(new_words_);
  if (in_flight.failure) std::rethrow_exception(in_flight.failure);
  if (in_flight.part.read_failure) std::rethrow_exception(in_flight.part.read_failure);
}

// Commits words new to the run, in order; the workers prepare their roads
// where there are enough to share.
void OrderedCommit::CommitWords(std::span<const std::string_view> words) {
  if (pool_.Workers() == 0 || words.size() < 2 * tuning_.chunk_size) {
    for (std::string_view word : words) CommitNewWord(target_, word);
    return;
  }
  auto chunks = std::make_shared<Chunks>(words, tuning_.chunk_size);
  try {
    for (size_t i = 0; i < pool_.Workers(); ++i) {
      pool_.Add([this, chunks](size_t worker) { PrepareChunks(*chunks, worker); },
                WorkerPool::Urgency::kUrgent);
    }
  } catch (const std::bad_alloc&) {  // Those added prepare; this thread the rest.
  }
  CommitChunks(target_, in_.collator, *chunks);
}

// Prepares the chunks nobody has taken yet, with the collator of the
// worker number it runs as.
void OrderedCommit::PrepareChunks(Chunks& chunks, size_t worker) {
  const TextCollator& collator = *states_[worker]->collator;
  while (std::optional<size_t> c = chunks.TakeNext()) {
    PreparedRoads roads;
    PrepareRoads(in_.rules, collator, chunks.Words(*c), roads);
    chunks.Prepared(*c, std::move(roads));
  }
}

// Runs `there` on a worker while `here` runs on this thread; where no
// worker has started it by the time `here` is done, runs it here too.
// Raises the failure of `here`, else that of `there`.
void OrderedCommit::Share(const std::function<void()>& there, const std::function<void()>& here) {
  WorkerPool::JobRef job;
  try {
    job = pool_.Add([&there](size_t) { there(); }, WorkerPool::Urgency::kUrgent);
  } catch (const std::bad_alloc&) {  // Both here, then.
  }
  std::exception_ptr failure;
  try {
    here();
  } catch (...) {
    failure = std::current_exception();
  }
  bool here_too = job == nullptr || pool_.TakeBack(job);
  std::exception_ptr there_failure = here_too ? nullptr : pool_.Wait(job);
  if (failure) std::rethrow_exception(failure);
  if (here_too) there();
  if (there_failure) std::rethrow_exception(there_failure);
}

// The committing part is done with: the next one commits. Its memory is
// kept for the next parts: room for it was made at the start.
void OrderedCommit::Committed() {
  PartInFlight& done = *parts_.front();
  BlockBytes& block = done.part.block;
  if (block.capacity() > 0 && spare_blocks_.size() < bound_) spare_blocks_.push_back(std::move(block));
  if (done.words.bytes.capacity() > 0 && spare_words_.size() < bound_) {
    done.words.Clear();
    spare_words_.push_back(std::move(done.words));
  }
  parts_.pop_front();
}

// After the last part: the parts found ahead behind it are given up, the
// sets of words met are done with, and their memory goes before the
// sorting of the index takes more, which a worker shares.
void OrderedCommit::SortAhead() {
  for (const std::unique_ptr<PartInFlight>& in_flight : parts_) {
    if (in_flight->job != nullptr && !pool_.TakeBack(in_flight->job)) pool_.Wait(in_flight->job);
  }
  seen_.reset();
  for (const std::unique_ptr<WorkerState>& state : states_) state->seen.reset();
  in_.index.SortAhead([this](const std::function<void()>& there, const std::function<void()>& here) {
    Share(there, here);
  });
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
  OrderedCommit(in, tuning).Run();
}

// Under a memory limit, the workers' memory (stacks, sets, parts found
// ahead) would come out of what one thread has: a run that one thread
// completes could fail, or fail first with memory running out where one
// thread meets an endless word. Such a run is one thread's.
void IndexPass(PassInput in) {
  IndexPass(in, TuningFor(in, platform::MemoryLimited() ? 1 : platform::Processors()));
}

}  // namespace wortreg

// The main loop on two threads for a large regular file. The file is cut
// in two stretches at a byte no word holds, so that no word is cut, and
// the run goes in two rounds:
//  - Finding: this thread reads the first stretch, as the loop of one
//    thread does, while another reads the second at its own offsets; each
//    keeps, in order, the words it meets for the first time there. A
//    thread done with its stretch takes over the back of what the other
//    has left, as a stretch of its own, until the text is read. Then the
//    later stretches' words not met in a stretch before follow the
//    first's: the text's distinct words in the order of the text (up to
//    the stretch that ended at the end mark or in a failing read).
//  - Indexing: the distinct words are cut in chunks, taken in order by
//    either thread. The other thread makes the part of its chunks' roads
//    that depends on the word alone: the stop-word test where the hash of
//    primary weights decides it, the stem, its sort key (with a collator
//    of its own: ICU collators are not to be shared between threads).
//    This thread indexes every chunk in order: made roads by putting their
//    stems in the index, and where the other has not taken the next
//    chunk yet, it takes that chunk itself, each word its whole road.
//    While the chunk it needs is still being made, it makes the roads of
//    the next chunk not taken.
// So the words reach the index in the order of the text, and of the
// failures (an endless word, a read that fails) the one met first in that
// order is raised, as on one thread.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <list>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/main_loops.h"
#include "index/large_allocator.h"
#include "index/seen_words.h"
#include "platform/platform.h"
#include "stemming/stem_word.h"
#include "stemming/strip_suffix.h"
#include "support/failures.h"
#include "text/word_scanner.h"

namespace wortreg {
namespace {

// Thrown in a thread whose stretch lies behind one that closed the text.
struct GivenUp {};

// Whether `failure` is memory running out, in any of the forms it takes.
bool IsOutOfMemory(std::exception_ptr failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::length_error&) {
    return true;
  } catch (const EOutOfMemory&) {
    return true;
  } catch (...) {
    return false;
  }
}

// How many words are looked up at a time when a later stretch's words are
// sorted out.
constexpr size_t kMergeBatch = 4096;

// The words of a stretch met there for the first time, in order, end to
// end.
struct StretchWords {
  LargeString bytes;
  LargeVector<uint32_t> lengths;

  // Calls each(batch) for the words in order, in batches of up to
  // kMergeBatch, each word with the readable bytes the word sets want
  // behind it.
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

// A stretch of the text, read by one thread: its words met there first,
// and whether the text closed in it (the end mark, or a read that failed:
// its failure), so that nothing behind it counts.
struct Stretch {
  Stretch(uint64_t start, uint64_t end) : start(start), end(start, end) {}
  const uint64_t start;
  StretchEnd end;
  StretchWords words;
  bool closes = false;
  std::exception_ptr failure;
};

// The stretches of the text in its order, and the one each of the two
// threads reads. A thread done with its stretch takes the back half of
// what the other has not read yet of its own, as a new stretch: so both
// read until the text is read, whichever is faster.
class Stretches {
 public:
  Stretches(const BufferedInput& input, uint64_t cut, uint64_t min_steal)
      : input_(input), size_(input.RegularSize()), min_steal_(min_steal) {
    list_.emplace_back(0, cut);
    list_.emplace_back(cut, UINT64_MAX);
    reading_[0] = &list_.front();
    reading_[1] = &list_.back();
  }

  Stretch& Reading(int thread) { return *reading_[thread]; }
  uint64_t Size() const { return size_; }  // Of the text, when it was opened.
  std::list<Stretch>& InOrder() { return list_; }

  // For `thread`, done with its stretch: a new one, taken from the
  // other's, or nullptr when there is none worth taking. Thread 0 reads a
  // stretch taken over about as fast as its own (it leaves out the words
  // of the first stretch): it takes half of what is left. Thread 1 starts
  // each from an empty set, which on a small vocabulary reads at about
  // half the speed: it takes a third.
  Stretch* Take(int thread) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      Stretch* other;
      uint64_t from, end;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        reading_[thread] = nullptr;
        other = reading_[1 - thread];
        if (other == nullptr || closed_) return nullptr;
        from = other->end.Claimed();
        end = std::min(other->end.End(), size_);
      }
      uint64_t cut;
      if (end <= from || end - from < min_steal_ ||
          !input_.FindSeparator(end - (end - from) / (thread == 0 ? 2 : 3), &cut) || cut >= end) {
        return nullptr;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      if (reading_[1 - thread] != other || closed_) continue;
      uint64_t other_end = other->end.End();
      if (!other->end.CutAt(cut)) continue;
      auto at = std::find_if(list_.begin(), list_.end(), [&](const Stretch& p) { return &p == other; });
      reading_[thread] = &*list_.emplace(std::next(at), cut, other_end);
      return reading_[thread];
    }
    return nullptr;
  }

  // The text closed in `stretch`: what lies behind it is not read on.
  void Closed(const Stretch& stretch) {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    if (stretch.start < closed_at_.load()) closed_at_.store(stretch.start);
  }
  // Whether a stretch from `start` on lies behind where the text closed.
  bool Behind(uint64_t start) const { return start > closed_at_.load(std::memory_order_relaxed); }

 private:
  const BufferedInput& input_;
  const uint64_t size_;
  const uint64_t min_steal_;
  std::mutex mutex_;
  std::list<Stretch> list_;  // In the order of the text; the elements stay put.
  Stretch* reading_[2];
  bool closed_ = false;  // No more stretches are taken.
  // The start of the first stretch the text closed in; written under
  // mutex_, read by the readers without it.
  std::atomic<uint64_t> closed_at_{UINT64_MAX};
};

// Reads a stretch into its words met there first: those not in `seen`,
// which takes them in. Where `before` is given, the words in it (met in
// stretches before this one) are left out first.
void ScanStretch(BufferedInput& input, SeenWords& seen, SeenWords* before, Stretch& stretch,
                 Stretches& stretches) {
  std::vector<std::string_view> unknown;
  auto keep = [&](std::string_view word) {
    stretch.words.lengths.push_back(static_cast<uint32_t>(word.size()));
    stretch.words.bytes.append(word);
  };
  try {
    ScanWords(input, [&](WordBatch words) {
      if (stretches.Behind(stretch.start)) throw GivenUp();
      if (before == nullptr) {
        seen.InsertBatch(words, keep);
        return;
      }
      unknown.clear();
      before->Unknown(words, unknown);
      seen.InsertBatch(unknown, keep);
    });
    stretch.closes = input.EndMarked();
  } catch (const GivenUp&) {
  } catch (...) {
    stretch.failure = std::current_exception();
    stretch.closes = true;
  }
  if (stretch.closes) stretches.Closed(stretch);
}

// Reads the stretches `thread` takes over after its first, each into a
// set of its own: a word met first there may stand in the stretches before
// it. Where all of them lie behind the stretch of `first`, the words in
// that are left out first. The set is `seen`, made here or emptied: fresh
// pages cost far more than clearing those a set holds.
void ScanTakenStretches(const BufferedInput& text, Stretches& stretches, int thread,
                        SeenWords* first, std::optional<SeenWords>& seen) {
  while (Stretch* stretch = stretches.Take(thread)) {
    BufferedInput input(text.Capacity());
    input.OpenTail(text, stretch->start);
    input.EndAt(&stretch->end);
    if (seen) {
      seen->Clear();
    } else {
      seen.emplace(platform::RandomSeed());
    }
    ScanStretch(input, *seen, first, *stretch, stretches);
  }
}

// Runs work on another thread, and joins it whatever happens here.
class Helper {
 public:
  template <class Work>
  bool Start(Work work) {
    try {
      thread_ = std::thread(std::move(work));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  ~Helper() { Join(); }

 private:
  std::thread thread_;
};

// The distinct words of the text in order, and the failure behind them.
struct DistinctWords {
  std::optional<Stretches> stretches;  // Their words, which `words` views.
  LargeVector<std::string_view> words;
  std::exception_ptr failure;
};

// About how many distinct words a stretch of `bytes` bytes holds: 8 per
// square root of its bytes (real English has 6 to 21, bench/README.md),
// and no more than a million.
size_t ExpectedWords(uint64_t bytes) {
  return static_cast<size_t>(std::min(8 * std::sqrt(static_cast<double>(bytes)), 1e6));
}

// The finding round. False, with nothing read, where no thread is to be
// had.
bool FindDistinctWords(Run& run, uint64_t cut, const SplitSharing& sharing, DistinctWords& out) {
  Stretches& stretches = out.stretches.emplace(run.InputText, cut, sharing.min_steal);
  BufferedInput tail(run.InputText.Capacity());
  tail.OpenTail(run.InputText, cut);
  tail.EndAt(&stretches.Reading(1).end);
  run.InputText.EndAt(&stretches.Reading(0).end);
  SeenWords seen(platform::RandomSeed(), ExpectedWords(cut));
  uint64_t tail_bytes = stretches.Size() - std::min(cut, stretches.Size());
  Helper helper;
  // Memory that runs out outside the reading of a stretch (a set, a
  // buffer): raised here once the other thread is done.
  std::exception_ptr helper_failure;
  if (!helper.Start([&] {
        try {
          std::optional<SeenWords> seen_there(std::in_place, platform::RandomSeed(),
                                              ExpectedWords(tail_bytes));
          ScanStretch(tail, *seen_there, nullptr, stretches.Reading(1), stretches);
          ScanTakenStretches(run.InputText, stretches, 1, nullptr, seen_there);
        } catch (...) {
          helper_failure = std::current_exception();
        }
      })) {
    run.InputText.EndAt(nullptr);
    return false;
  }
  if (sharing.other_thread_first) helper.Join();
  ScanStretch(run.InputText, seen, nullptr, stretches.Reading(0), stretches);
  // Whatever this thread takes over lies behind the first stretch.
  std::optional<SeenWords> seen_later;  // Made when a stretch is taken over.
  ScanTakenStretches(run.InputText, stretches, 0, &seen, seen_later);
  helper.Join();
  run.InputText.EndAt(nullptr);
  if (helper_failure) std::rethrow_exception(helper_failure);
  // The first stretch's words are new; of a later one's, those not met in
  // a stretch before. After a failing read nothing behind it counts, nor
  // after the end mark.
  for (Stretch& stretch : stretches.InOrder()) {
    if (&stretch == &stretches.InOrder().front()) {
      stretch.words.ForEachBatch([&](WordBatch batch) {
        out.words.insert(out.words.end(), batch.begin(), batch.end());
      });
    } else {
      stretch.words.ForEachBatch([&](WordBatch batch) {
        seen.InsertBatch(batch, [&](std::string_view word) { out.words.push_back(word); });
      });
    }
    out.failure = stretch.failure;
    if (stretch.closes) break;
  }
  return true;
}

// The part of a chunk's roads that the other thread makes.
struct Roads {
  enum Kind : uint8_t {
    kAsk,    // Maybe a stop word: the word takes its whole road here.
    kStem,   // No stop word; its stem and the stem's sort key follow.
    kNoKey,  // No stop word; its stem follows, without a key.
  };
  struct Road {
    Kind kind;
    uint32_t stem_length;
    uint32_t key_length;
  };
  std::string bytes;  // Each road's stem and key, end to end.
  std::vector<Road> roads;  // Up to the first word that failed.
  std::exception_ptr failure;  // Of the word behind the last road.
};

void MakeRoads(const Run& run, const TextCollator& collator,
               std::span<const std::string_view> words, Roads& out) {
  std::string stem, key;
  try {
    out.roads.reserve(words.size());
    for (std::string_view word : words) {
      if (!run.Rules.IgnoreList.SurelyNotContains(word)) {
        out.roads.push_back({Roads::kAsk, 0, 0});
        continue;
      }
      stem.assign(word);
      if (RuleFor(run.Rules, word) != kNoRule) StemWord(run.Rules, word, stem);
      key.clear();
      if (collator.HasSortKeys() && stem.size() <= TIndexList::kLongEntry) {
        collator.AppendSortKey(stem, key);
      }
      out.bytes.append(stem).append(key);
      out.roads.push_back({key.empty() ? Roads::kNoKey : Roads::kStem,
                           static_cast<uint32_t>(stem.size()), static_cast<uint32_t>(key.size())});
    }
  } catch (...) {
    out.failure = std::current_exception();
  }
}

void IndexRoads(Run& run, std::span<const std::string_view> words, const Roads& made) {
  // The stems with keys go in a run at a time, the others one by one
  // between: all in order.
  std::vector<TIndexList::Keyed> keyed;
  size_t offset = 0;
  for (size_t i = 0; i < made.roads.size(); ++i) {
    const Roads::Road& road = made.roads[i];
    if (road.kind == Roads::kStem) {
      std::string_view stem(made.bytes.data() + offset, road.stem_length);
      keyed.push_back({stem, std::string_view(stem.data() + stem.size(), road.key_length)});
      offset += road.stem_length + road.key_length;
      continue;
    }
    run.IndexList.AddWithKeys(keyed);
    keyed.clear();
    if (road.kind == Roads::kAsk) {
      IndexNewWord(run, words[i]);
    } else {
      run.IndexList.Add(std::string_view(made.bytes.data() + offset, road.stem_length));
      offset += road.stem_length;
    }
  }
  run.IndexList.AddWithKeys(keyed);
  if (made.failure) std::rethrow_exception(made.failure);
}

// The chunks, taken in order by either thread, whose made roads wait here
// until indexed. The other thread makes the roads of those it takes. This
// thread indexes every chunk in order: where the other has not taken the
// next, it takes it itself; where the other is still making it, this
// thread makes the roads of the next chunk not taken meanwhile, so that
// neither waits for the other while chunks are left.
class Chunks {
 public:
  explicit Chunks(size_t count) : made_(count) {}

  // For the other thread: the next chunk, none when all are taken or this
  // thread has given up.
  std::optional<size_t> TakeNext() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (given_up_ || next_ == made_.size()) return std::nullopt;
    return next_++;
  }
  void Made(size_t c, Roads roads) {
    std::lock_guard<std::mutex> lock(mutex_);
    made_[c] = std::move(roads);
    made_one_.notify_one();
  }

  // For this thread, chunk c once all before it are indexed: what to do.
  enum Turn {
    kHere,   // Nobody took c: this thread takes it, each word its whole road.
    kMade,   // `made` holds c's roads.
    kAhead,  // c is being made; this thread makes the roads of *ahead.
  };
  Turn Next(size_t c, Roads& made, size_t* ahead) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (next_ == c) {
      ++next_;
      return kHere;
    }
    if (!made_[c] && next_ < made_.size()) {
      *ahead = next_++;
      return kAhead;
    }
    made_one_.wait(lock, [&] { return made_[c].has_value(); });
    made = std::move(*made_[c]);
    made_[c].reset();
    return kMade;
  }
  void GiveUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    given_up_ = true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable made_one_;
  size_t next_ = 0;
  bool given_up_ = false;
  std::vector<std::optional<Roads>> made_;
};

// The indexing round.
void IndexDistinctWords(Run& run, std::span<const std::string_view> words, SplitSharing sharing) {
  const size_t chunk_size = sharing.chunk_size;
  size_t count = (words.size() + chunk_size - 1) / chunk_size;
  auto chunk_words = [&](size_t c) {
    return words.subspan(c * chunk_size, std::min(chunk_size, words.size() - c * chunk_size));
  };
  Chunks chunks(count);
  std::optional<TextCollator> collator;
  Helper helper;
  try {
    collator.emplace(run.Locale);
    helper.Start([&] {
      while (std::optional<size_t> c = chunks.TakeNext()) {
        Roads roads;
        MakeRoads(run, *collator, chunk_words(*c), roads);
        chunks.Made(*c, std::move(roads));
      }
    });
  } catch (...) {
    // No collator for the other thread: this one takes every chunk.
  }
  if (sharing.other_thread_first) helper.Join();
  try {
    Roads made;
    for (size_t c = 0; c < count;) {
      size_t ahead;
      switch (chunks.Next(c, made, &ahead)) {
        case Chunks::kHere:
          for (std::string_view word : chunk_words(c++)) IndexNewWord(run, word);
          break;
        case Chunks::kMade:
          IndexRoads(run, chunk_words(c++), made);
          break;
        case Chunks::kAhead: {
          Roads roads;
          MakeRoads(run, run.Collator, chunk_words(ahead), roads);
          chunks.Made(ahead, std::move(roads));
          break;
        }
      }
    }
  } catch (...) {
    chunks.GiveUp();
    throw;
  }
}

}  // namespace

bool SplitMainLoop(Run& run, uint64_t at, SplitSharing sharing) {
  uint64_t cut;
  if (!run.InputText.FindSeparator(at, &cut)) return false;
  std::optional<DistinctWords> distinct(std::in_place);
  try {
    if (!FindDistinctWords(run, cut, sharing, *distinct)) return false;
    // Where memory ran out in a stretch, one thread might not have run out
    // there, and meet a failure before it or none.
    if (IsOutOfMemory(distinct->failure)) std::rethrow_exception(distinct->failure);
    size_t bytes = 0;
    for (std::string_view word : distinct->words) bytes += word.size();
    // Stems are about as long as their words; most words are no stop word.
    run.IndexList.Reserve(distinct->words.size(), bytes);
  } catch (...) {
    if (!IsOutOfMemory(std::current_exception())) throw;
    // Nothing is indexed yet: with the memory of the two threads given
    // back, the text is read again from its first byte, as one thread reads
    // it, which meets the failures one thread meets.
    run.InputText.EndAt(nullptr);
    distinct.reset();
    BufferedInput again(run.InputText.Capacity());
    again.OpenTail(run.InputText, 0);
    SequentialMainLoop(run, again);
    return true;
  }
  if (sharing.stretches != nullptr) *sharing.stretches = distinct->stretches->InOrder().size();
  IndexDistinctWords(run, distinct->words, sharing);
  if (distinct->failure) std::rethrow_exception(distinct->failure);
  return true;
}

}  // namespace wortreg

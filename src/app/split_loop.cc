// The main loop on two threads for a large regular file. The file is cut
// in two stretches at a byte no word holds, so that no word is cut, and
// the run goes in two rounds:
//  - Finding: this thread reads the first stretch, as the loop of one
//    thread does, while another reads the second at its own offsets; each
//    keeps, in order, the words it meets for the first time there. Then
//    the second stretch's words not met in the first follow the first's:
//    the text's distinct words in the order of the text (the second
//    stretch left out if the first ended at the end mark or in a failing
//    read).
//  - Indexing: the distinct words are cut in chunks, taken in order by
//    either thread. The other thread makes the part of its chunks' roads
//    that depends on the word alone: the stop-word test where the hash of
//    primary weights decides it, the stem, its sort key (with a collator
//    of its own: ICU collators are not to be shared between threads).
//    This thread indexes every chunk in order: the other's by putting its
//    stems in the index, and where the other has not taken the next
//    chunk yet, it takes that chunk itself, each word its whole road.
// So the words reach the index in the order of the text, and of the
// failures (an endless word, a read that fails) the one met first in that
// order is raised, as on one thread.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/run.h"
#include "index/seen_words.h"
#include "platform/platform.h"
#include "stemming/stem_word.h"
#include "stemming/strip_suffix.h"
#include "support/large_allocator.h"
#include "text/word_scanner.h"

namespace wortreg {
namespace {

// Thrown in the second thread when the first has failed.
struct GivenUp {};

// How many words are looked up at a time when the second stretch's words
// are sorted out.
constexpr size_t kMergeBatch = 4096;

// The words of a stretch met there for the first time, in order, end to
// end; and the failure that ended the stretch.
struct StretchWords {
  LargeString bytes;
  std::vector<uint32_t> lengths;
  std::exception_ptr failure;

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

void ScanStretch(BufferedInput& input, SeenWords& seen, StretchWords& out,
                 const std::atomic<bool>& given_up) {
  try {
    ScanWords(input, [&](WordBatch words) {
      if (given_up.load(std::memory_order_relaxed)) throw GivenUp();
      seen.InsertBatch(words, [&](std::string_view word) {
        out.lengths.push_back(static_cast<uint32_t>(word.size()));
        out.bytes.append(word);
      });
    });
  } catch (const GivenUp&) {
  } catch (...) {
    out.failure = std::current_exception();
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
  StretchWords first, second;
  LargeVector<std::string_view> words;
  std::exception_ptr failure;
};

// The finding round. False, with nothing read, where no thread is to be
// had.
bool FindDistinctWords(Run& run, uint64_t cut, DistinctWords& out) {
  BufferedInput tail(run.InputText.Capacity());
  tail.OpenTail(run.InputText, cut);
  run.InputText.LimitTo(cut);
  std::atomic<bool> given_up{false};
  SeenWords seen(platform::RandomSeed());
  Helper helper;
  if (!helper.Start([&] {
        SeenWords seen_there(platform::RandomSeed());
        ScanStretch(tail, seen_there, out.second, given_up);
      })) {
    run.InputText.LimitTo(UINT64_MAX);
    return false;
  }
  const std::atomic<bool> never{false};
  ScanStretch(run.InputText, seen, out.first, never);
  // After a failing read nothing behind it counts, nor after the end mark.
  bool second_counts = !out.first.failure && !run.InputText.EndMarked();
  if (!second_counts) given_up = true;
  helper.Join();
  out.words.reserve(out.first.lengths.size() + (second_counts ? out.second.lengths.size() : 0));
  out.first.ForEachBatch([&](WordBatch batch) {
    out.words.insert(out.words.end(), batch.begin(), batch.end());
  });
  out.failure = out.first.failure;
  if (!second_counts) return true;
  out.second.ForEachBatch([&](WordBatch batch) {
    seen.InsertBatch(batch, [&](std::string_view word) { out.words.push_back(word); });
  });
  out.failure = out.second.failure;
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
  size_t offset = 0;
  for (size_t i = 0; i < made.roads.size(); ++i) {
    const Roads::Road& road = made.roads[i];
    if (road.kind == Roads::kAsk) {
      IndexNewWord(run, words[i]);
      continue;
    }
    std::string_view stem(made.bytes.data() + offset, road.stem_length);
    std::string_view key(stem.data() + stem.size(), road.key_length);
    if (road.kind == Roads::kStem) {
      run.IndexList.AddWithKey(stem, key);
    } else {
      run.IndexList.Add(stem);
    }
    offset += road.stem_length + road.key_length;
  }
  if (made.failure) std::rethrow_exception(made.failure);
}

// The chunks, taken in order by either thread: the other thread makes the
// roads of those it takes, this thread indexes every chunk in order, taking
// the next itself where the other has not (then the other goes on behind
// it). The other's made roads wait here until indexed.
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

  // For this thread, chunk c once all before it are indexed: true where
  // this thread takes it; else the roads the other made, waited for.
  bool TakeHere(size_t c, Roads& made) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (next_ == c) {
      ++next_;
      return true;
    }
    made_one_.wait(lock, [&] { return made_[c].has_value(); });
    made = std::move(*made_[c]);
    made_[c].reset();
    return false;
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
    for (size_t c = 0; c < count; ++c) {
      if (chunks.TakeHere(c, made)) {
        for (std::string_view word : chunk_words(c)) IndexNewWord(run, word);
      } else {
        IndexRoads(run, chunk_words(c), made);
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
  DistinctWords distinct;
  if (!FindDistinctWords(run, cut, distinct)) return false;
  size_t bytes = 0;
  for (std::string_view word : distinct.words) bytes += word.size();
  // Stems are about as long as their words; most words are no stop word.
  run.IndexList.Reserve(distinct.words.size(), bytes);
  IndexDistinctWords(run, distinct.words, sharing);
  if (distinct.failure) std::rethrow_exception(distinct.failure);
  return true;
}

}  // namespace wortreg

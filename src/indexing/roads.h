// Roads: what becomes of a word met for the first time in a run. Its road
// depends on its bytes alone: the stop-word test, the suffix rules, and
// the stem's place in the index. A word met before needs none of it.
//
// A road goes in two steps, so that other threads can share the work:
// prepare (the stop-word test where the hash of primary weights decides
// it, the stem, its key in the index), which any thread may do for any
// word, and commit (the stem into the index), which one thread does, in
// text order.
#ifndef WORTREG_INDEXING_ROADS_H_
#define WORTREG_INDEXING_ROADS_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collation/text_collator.h"
#include "index/index_list.h"
#include "stemming/rule_set.h"
#include "support/mutex.h"

namespace wortreg {

// The index a pass makes, and the thread that commits to it.
struct IndexTarget {
  const RuleSet& rules;
  TIndexList& index;
  std::string CurrentWord;  // The word in hand, stripped in place.
};

// The whole road of one new word, prepared and committed at once.
void CommitNewWord(IndexTarget& target, std::string_view word);

// The prepared roads of a chunk of new words.
struct PreparedRoads {
  enum Kind : uint8_t {
    kAsk,    // Maybe a stop word: the word takes its whole road at commit.
    kStem,   // No stop word; its stem and the stem's key follow.
    kNoKey,  // No stop word; its stem follows, without a key.
  };
  struct Road {
    Kind kind;
    uint32_t stem_length;
    uint32_t key_length;
  };
  std::string bytes;           // Each road's stem and key, end to end.
  std::vector<Road> roads;     // Up to the first word that failed.
  std::exception_ptr failure;  // Of the word behind the last road.
};

// Prepares the roads of `words` with `collator` (one of this thread's own:
// collators are not shared between threads). Never throws: a failure
// (an endless word, memory running out) ends the roads at its word.
void PrepareRoads(const RuleSet& rules, const TextCollator& collator,
                  std::span<const std::string_view> words, PreparedRoads& out);

// Commits prepared roads of `words`, in order, then raises the failure
// that ended them, if any.
void CommitRoads(IndexTarget& target, std::span<const std::string_view> words,
                 const PreparedRoads& prepared);

// The new words of a stretch of text cut in chunks, which other threads
// may take to prepare while the committing thread commits them in order:
// where nobody took the next chunk, it takes it itself, each word its
// whole road; where the next is still being prepared, it prepares the
// next chunk not taken meanwhile, so neither side waits while chunks are
// left.
class Chunks {
 public:
  // REQUIRES: the words stay until every chunk is committed or GiveUp
  // has returned.
  Chunks(std::span<const std::string_view> words, size_t chunk_size);

  size_t Count() const { return count_; }
  std::span<const std::string_view> Words(size_t chunk) const;

  // For a preparing thread: the next chunk, none when all are taken or the
  // committing thread has given up.
  std::optional<size_t> TakeNext();
  void Prepared(size_t chunk, PreparedRoads roads);

  // For the committing thread, chunk c once all before it are committed.
  enum Turn {
    kHere,      // Nobody took c: the committing thread takes it.
    kPrepared,  // `roads` holds c's prepared roads.
    kAhead,     // c is being prepared; prepare *ahead meanwhile.
  };
  Turn Next(size_t c, PreparedRoads& roads, size_t* ahead);
  // No chunk is taken from now on; returns once none is being prepared,
  // so that the words may go.
  void GiveUp();

 private:
  const std::span<const std::string_view> words_;
  const size_t chunk_size_;
  const size_t count_;
  Mutex mutex_;
  CondVar prepared_one_;  // Of what mutex_ guards.
  size_t next_ GUARDED_BY(mutex_) = 0;
  size_t preparing_ GUARDED_BY(mutex_) = 0;  // Chunks taken and not yet prepared.
  bool given_up_ GUARDED_BY(mutex_) = false;
  std::vector<std::optional<PreparedRoads>> prepared_ GUARDED_BY(mutex_);
};

// Commits every chunk in order on this thread, which prepares what nobody
// else has (with `collator`, the index's own). Raises the first failure in
// text order; the chunks are then given up.
void CommitChunks(IndexTarget& target, const TextCollator& collator, Chunks& chunks);

}  // namespace wortreg

#endif  // WORTREG_INDEXING_ROADS_H_

/*
 * Takes each new word through the stop-word test, stemming and the index, either in one go or as a
 * preparing half that works without the index object and a committing half that runs in word
 * order. Chunks hands out chunk numbers from one counter under its mutex, so no chunk is taken
 * twice. CommitChunks asks for chunk c until it gets c itself or its prepared roads, and prepares
 * later chunks in between. A failure while preparing is kept with the roads and raised when their
 * chunk is committed.
 */
#include "indexing/roads.h"

#include <algorithm>
#include <utility>

#include "stemming/stem_word.h"
#include "stemming/strip_suffix.h"

namespace wortreg {

void CommitNewWord(IndexTarget& target, std::string_view word) {
  if (target.rules.IgnoreList.Contains(word)) return;
  if (RuleFor(target.rules, word) == kNoRule) {  // Its own stem: no copy to strip.
    target.index.Add(word);
    return;
  }
  target.CurrentWord.assign(word);
  StemWord(target.rules, word, target.CurrentWord);
  target.index.Add(target.CurrentWord);
}

void PrepareRoads(const RuleSet& rules, const TextCollator& collator,
                  std::span<const std::string_view> words, PreparedRoads& out) {
  std::string stem, key;
  try {
    out.roads.reserve(words.size());
    for (std::string_view word : words) {
      // An undecided answer is left to the commit, where CommitNewWord asks the full list; such a
      // road adds nothing to `bytes`.
      if (!rules.IgnoreList.SurelyNotContains(word)) {
        out.roads.push_back({PreparedRoads::kAsk, 0, 0});
        continue;
      }
      stem.assign(word);
      if (RuleFor(rules, word) != kNoRule) StemWord(rules, word, stem);
      key.clear();
      TIndexList::AppendKey(collator, stem, key);
      // If this runs out of memory halfway, the stray bytes lie behind those of every finished
      // road, so the offsets CommitRoads adds up still hold.
      out.bytes.append(stem).append(key);
      out.roads.push_back({key.empty() ? PreparedRoads::kNoKey : PreparedRoads::kStem,
                           static_cast<uint32_t>(stem.size()), static_cast<uint32_t>(key.size())});
    }
  } catch (...) {
    out.failure = std::current_exception();
  }
}

void CommitRoads(IndexTarget& target, std::span<const std::string_view> words,
                 const PreparedRoads& prepared) {
  // The stems with keys go in a run at a time, the others one by one
  // between: all in order.
  std::vector<TIndexList::Keyed> keyed;
  // Advances by what each road stored: a 3-byte stem with a 5-byte key moves it from 0 to 8, a
  // kAsk road not at all.
  size_t offset = 0;
  for (size_t i = 0; i < prepared.roads.size(); ++i) {
    const PreparedRoads::Road& road = prepared.roads[i];
    if (road.kind == PreparedRoads::kStem) {
      std::string_view stem(prepared.bytes.data() + offset, road.stem_length);
      keyed.push_back({stem, std::string_view(stem.data() + stem.size(), road.key_length)});
      offset += road.stem_length + road.key_length;
      continue;
    }
    // The run gathered so far must go in before this word, or the index would get the stems out of
    // text order.
    target.index.AddWithKeys(keyed);
    keyed.clear();
    if (road.kind == PreparedRoads::kAsk) {
      CommitNewWord(target, words[i]);
    } else {
      target.index.Add(std::string_view(prepared.bytes.data() + offset, road.stem_length));
      offset += road.stem_length;
    }
  }
  target.index.AddWithKeys(keyed);
  if (prepared.failure) std::rethrow_exception(prepared.failure);
}

// The count is rounded up, so `chunk_size` must not be 0: 10 words in chunks of 4 make (10 + 3) /
// 4 = 3 chunks, the last of 2 words.
Chunks::Chunks(std::span<const std::string_view> words, size_t chunk_size)
    : words_(words),
      chunk_size_(chunk_size),
      count_((words_.size() + chunk_size - 1) / chunk_size),
      prepared_(count_) {}

std::span<const std::string_view> Chunks::Words(size_t chunk) const {
  size_t first = chunk * chunk_size_;
  return words_.subspan(first, std::min(chunk_size_, words_.size() - first));
}

std::optional<size_t> Chunks::TakeNext() {
  MutexLock lock(mutex_);
  if (given_up_ || next_ == count_) return std::nullopt;
  // Whoever takes a chunk must hand it to Prepared, or GiveUp waits forever.
  ++preparing_;
  return next_++;
}

void Chunks::Prepared(size_t chunk, PreparedRoads roads) {
  MutexLock lock(mutex_);
  prepared_[chunk] = std::move(roads);
  --preparing_;
  prepared_one_.NotifyAll();
}

Chunks::Turn Chunks::Next(size_t c, PreparedRoads& roads, size_t* ahead) {
  MutexLock lock(mutex_);
  // The committing thread's own chunk is not counted in preparing_, since no other thread works on
  // it.
  if (next_ == c) {
    ++next_;
    return kHere;
  }
  if (!prepared_[c] && next_ < count_) {
    ++preparing_;
    *ahead = next_++;
    return kAhead;
  }
  while (!prepared_[c].has_value()) prepared_one_.Wait(mutex_);
  roads = std::move(*prepared_[c]);
  prepared_[c].reset();
  return kPrepared;
}

void Chunks::GiveUp() {
  MutexLock lock(mutex_);
  given_up_ = true;
  while (preparing_ != 0) prepared_one_.Wait(mutex_);
}

void CommitChunks(IndexTarget& target, const TextCollator& collator, Chunks& chunks) {
  try {
    PreparedRoads prepared;
    // c moves on only when its chunk is committed; after kAhead the same c is asked for again.
    for (size_t c = 0; c < chunks.Count();) {
      size_t ahead;
      switch (chunks.Next(c, prepared, &ahead)) {
        case Chunks::kHere:
          for (std::string_view word : chunks.Words(c++)) CommitNewWord(target, word);
          break;
        case Chunks::kPrepared:
          CommitRoads(target, chunks.Words(c++), prepared);
          break;
        case Chunks::kAhead: {
          PreparedRoads roads;
          PrepareRoads(target.rules, collator, chunks.Words(ahead), roads);
          chunks.Prepared(ahead, std::move(roads));
          break;
        }
      }
    }
  } catch (...) {
    // Other threads may still be reading the words, so the failure leaves only once they have
    // finished.
    chunks.GiveUp();
    throw;
  }
}

}  // namespace wortreg

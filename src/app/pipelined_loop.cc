// The main loop on three threads: one reads the input and cuts it into
// words, one finds the words not met before, and the calling thread takes
// each new word its road (IndexNewWord). Each hands its results on in the
// order of the text, so the index, and the failure reported when several
// would be, are those of the loop on one thread: the reads are the same
// reads in the same order, on one thread; the words come to IndexNewWord in
// the same order; and a read failure comes after the words read before it,
// which may fail first.
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "app/main_loops.h"
#include "index/seen_words.h"
#include "platform/platform.h"
#include "support/channel.h"
#include "text/word_scanner.h"

namespace wortreg {
namespace {

// A batch of words in a copy of its buffer, for the threads after the
// reader. The last chunk of the input says so, and carries the failure that
// ended it, if any.
struct WordChunk {
  std::vector<char> bytes;              // kWordReadable bytes behind each word.
  std::vector<std::string_view> words;  // Into bytes.
  bool last = false;
  std::exception_ptr failure;
};
using Chunk = std::shared_ptr<WordChunk>;

// The words of a chunk not met before, in order.
struct NewWords {
  Chunk chunk;  // Holds their bytes.
  std::vector<std::string_view> words;
};
using Fresh = std::shared_ptr<NewWords>;

// Chunks done with come back here to be filled again: their memory is
// reused, instead of new memory being mapped and cleared for every buffer.
class ChunkPool : public std::enable_shared_from_this<ChunkPool> {
 public:
  // An empty chunk, spare or new; it comes back here when let go of.
  Chunk Take() {
    WordChunk* chunk = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        chunk = spare_.back().release();
        spare_.pop_back();
      }
    }
    if (chunk == nullptr) chunk = new WordChunk;
    chunk->words.clear();
    chunk->last = false;
    chunk->failure = nullptr;
    return Chunk(chunk, [pool = shared_from_this()](WordChunk* c) { pool->Give(c); });
  }

 private:
  void Give(WordChunk* chunk) {
    std::unique_ptr<WordChunk> owned(chunk);
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(owned));
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<WordChunk>> spare_;
};

// How many chunks may wait between two threads: enough to even out their
// pace, little memory (a chunk is about a buffer).
constexpr size_t kWaiting = 8;

// Thrown in the reader when the loop has been given up.
struct GivenUp {};

bool Within(std::string_view word, std::string_view buffer) {
  auto at = reinterpret_cast<uintptr_t>(word.data());
  auto begin = reinterpret_cast<uintptr_t>(buffer.data());
  return at >= begin && at + word.size() <= begin + buffer.size();
}

// Copies a batch: the buffer stretch its words lie in at once, a word from
// elsewhere (one run on from earlier buffers) by itself.
Chunk CopyOf(WordBatch words, std::string_view buffer, ChunkPool& pool) {
  Chunk chunk = pool.Take();
  size_t first = 0;
  std::string_view outside;
  if (!words.empty() && !Within(words[0], buffer)) {
    outside = words[0];
    first = 1;
  }
  const char* from = first < words.size() ? words[first].data() : nullptr;
  const char* to = first < words.size() ? words.back().data() + words.back().size() : nullptr;
  size_t stretch = from != nullptr ? static_cast<size_t>(to - from) + kWordReadable : 0;
  size_t needed = outside.size() + kWordReadable + stretch;
  if (chunk->bytes.size() < needed) chunk->bytes.resize(needed);  // Cleared only when grown.
  char* out = chunk->bytes.data();
  chunk->words.reserve(words.size());
  if (first == 1) {
    std::copy(outside.begin(), outside.end(), out);
    chunk->words.emplace_back(out, outside.size());
    out += outside.size() + kWordReadable;
  }
  if (from != nullptr) {
    std::copy(from, from + stretch, out);  // The buffer is readable that far.
    for (size_t i = first; i < words.size(); ++i) {
      chunk->words.emplace_back(out + (words[i].data() - from), words[i].size());
    }
  }
  return chunk;
}

void Read(BufferedInput& input, Channel<Chunk>& out) {
  auto pool = std::make_shared<ChunkPool>();
  auto last = std::make_shared<WordChunk>();
  last->last = true;
  try {
    ScanWordsInBuffers(input, [&](WordBatch words, std::string_view buffer) {
      if (!out.Send(CopyOf(words, buffer, *pool))) throw GivenUp();
    });
  } catch (const GivenUp&) {
    return;
  } catch (...) {
    last->failure = std::current_exception();
  }
  out.Send(std::move(last));
}

void FindNew(Channel<Chunk>& in, Channel<Fresh>& out) {
  SeenWords seen(platform::RandomSeed());
  for (;;) {
    std::optional<Chunk> chunk = in.Receive();
    if (!chunk) return;
    auto fresh = std::make_shared<NewWords>();
    fresh->chunk = std::move(*chunk);
    bool last = fresh->chunk->last;
    try {
      seen.InsertBatch(fresh->chunk->words, [&](std::string_view word) { fresh->words.push_back(word); });
    } catch (...) {  // Out of memory: the new words found before it still count.
      out.Send(std::move(fresh));
      throw;
    }
    if (!out.Send(std::move(fresh)) || last) return;
  }
}

// Runs a thread's part. A failure it cannot hand on in a chunk (memory
// running out where none is to be had) is kept in *lost, and `out` is
// closed: what was handed on before it is still received, then nothing,
// and the caller's thread raises the failure at that place in the text.
template <class Part, class Item>
void HandingOnFailures(Part part, Channel<Item>& out, std::exception_ptr* lost) {
  try {
    part();
  } catch (...) {
    *lost = std::current_exception();
  }
  out.Close();
}

// The two threads and the channels between them and this one. Leaving the
// loop in any way gives it up: no thread waits on or runs on. The finder is
// waited for, and so is the reader, which stops at its next batch, except
// where it may be held in a read of a pipe or terminal that never returns:
// then, after a failure, it is left to end by itself: it owns a share of its
// channel, and the input lives as long as the process. (Where the input
// does not live so long, tests, it is always one whose reads come back.)
class Threads {
 public:
  explicit Threads(BufferedInput& input)
      : reads_may_wait_(input.ReadsMayWait()),
        chunks_(std::make_shared<Channel<Chunk>>(kWaiting)),
        fresh_(std::make_shared<Channel<Fresh>>(kWaiting)) {
    // The finder first: until the reader starts, nothing has been read.
    finder_ = std::thread([chunks = chunks_, fresh = fresh_, lost = &finder_lost_] {
      HandingOnFailures([&] { FindNew(*chunks, *fresh); }, *fresh, lost);
    });
    try {
      reader_ = std::thread([&input, chunks = chunks_, lost = reader_lost_] {
        HandingOnFailures([&] { Read(input, *chunks); }, *chunks, lost.get());
      });
    } catch (...) {
      Stop(true);
      throw;
    }
  }
  ~Threads() { Stop(finished_ || !reads_may_wait_); }

  Channel<Fresh>& fresh() { return *fresh_; }
  // Once nothing more comes: the failure that ended the loop before its
  // last chunk. The finder's stands earlier in the text than the reader's;
  // without one, the finder ended because the reader did.
  std::exception_ptr Lost() {
    if (finder_lost_) return finder_lost_;
    finished_ = true;
    return *reader_lost_;
  }
  // The last chunk has come: the reader is done reading.
  void Finished() { finished_ = true; }

 private:
  void Stop(bool wait_for_reader) {
    chunks_->Cancel();
    fresh_->Cancel();
    if (finder_.joinable()) finder_.join();
    if (!reader_.joinable()) return;
    if (wait_for_reader) {
      reader_.join();
    } else {
      reader_.detach();
    }
  }

  const bool reads_may_wait_;
  std::shared_ptr<Channel<Chunk>> chunks_;
  std::shared_ptr<Channel<Fresh>> fresh_;
  std::thread reader_, finder_;
  bool finished_ = false;
  // A reader left to end by itself writes its own.
  std::exception_ptr finder_lost_;
  std::shared_ptr<std::exception_ptr> reader_lost_ = std::make_shared<std::exception_ptr>();
};

}  // namespace

void PipelinedMainLoop(Run& run) {
  std::unique_ptr<Threads> started;
  try {
    started = std::make_unique<Threads>(run.InputText);
  } catch (const std::system_error&) {  // No threads to be had: nothing read yet.
    SequentialMainLoop(run);
    return;
  }
  Threads& threads = *started;
  for (;;) {
    std::optional<Fresh> next = threads.fresh().Receive();
    if (!next) {  // Closed before the last chunk: a thread failed.
      std::exception_ptr lost = threads.Lost();
      if (lost) std::rethrow_exception(lost);
      return;
    }
    for (std::string_view word : (*next)->words) IndexNewWord(run, word);
    const WordChunk& chunk = *(*next)->chunk;
    if (chunk.last) threads.Finished();
    if (chunk.failure) std::rethrow_exception(chunk.failure);
    if (chunk.last) return;
  }
}

}  // namespace wortreg

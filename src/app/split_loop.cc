// The main loop on two threads for a large regular file. The file is cut
// in two stretches at a byte no word holds, so that no word is cut. This
// thread runs the loop of one thread over the first stretch, reading the
// file as that loop does, while another reads the second stretch at its
// own offsets and keeps, in order, the words it meets for the first time
// there. Then, unless the first stretch ended at the end mark, those words
// take their road here in their order, those met in the first stretch
// left out: the words reach IndexNewWord in the order of the text, and a
// failure of the second stretch comes after every word before it, as on
// one thread. Unlike the pipelined loop, no word but a new one is copied
// from thread to thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/run.h"
#include "index/seen_words.h"
#include "platform/platform.h"
#include "text/word_scanner.h"

namespace wortreg {
namespace {

// How many of the second stretch's words are looked up at a time.
constexpr size_t kMergeBatch = 4096;

// Thrown in the second thread when the first has failed.
struct GivenUp {};

// The words of the second stretch not met before in it, in order, end to
// end; and the failure that ended it.
struct StretchWords {
  std::string bytes;
  std::vector<uint32_t> lengths;
  std::exception_ptr failure;
};

void ScanStretch(BufferedInput& input, StretchWords& out, const std::atomic<bool>& given_up) {
  try {
    SeenWords seen(platform::RandomSeed());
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

}  // namespace

bool SplitMainLoop(Run& run, uint64_t at) {
  uint64_t cut;
  if (!run.InputText.FindSeparator(at, &cut)) return false;
  BufferedInput second(run.InputText.Capacity());
  second.OpenTail(run.InputText, cut);
  StretchWords found;
  std::atomic<bool> given_up{false};
  SeenWords seen(platform::RandomSeed());
  run.InputText.LimitTo(cut);
  std::thread other;
  try {
    other = std::thread([&] { ScanStretch(second, found, given_up); });
  } catch (const std::system_error&) {
    run.InputText.LimitTo(UINT64_MAX);
    return false;  // Nothing read yet.
  }
  // From here on nothing leaves without waiting for the other thread.
  try {
    ScanWords(run.InputText, [&](WordBatch words) {
      seen.InsertBatch(words, [&](std::string_view word) { IndexNewWord(run, word); });
    });
  } catch (...) {
    given_up = true;
    other.join();
    throw;
  }
  other.join();
  if (run.InputText.EndMarked()) return true;  // Nothing behind the mark counts.
  // The words end to end, with the readable bytes the word sets want
  // behind the last, in batches.
  found.bytes.append(kWordReadable, '\0');
  std::vector<std::string_view> batch;
  size_t offset = 0;
  for (size_t i = 0; i < found.lengths.size(); i += kMergeBatch) {
    batch.clear();
    for (size_t j = i; j < std::min(found.lengths.size(), i + kMergeBatch); ++j) {
      batch.emplace_back(found.bytes.data() + offset, found.lengths[j]);
      offset += found.lengths[j];
    }
    seen.InsertBatch(batch, [&](std::string_view word) { IndexNewWord(run, word); });
  }
  if (found.failure) std::rethrow_exception(found.failure);
  return true;
}

}  // namespace wortreg

// The main loops behind MainLoop, for the loops themselves and the tests
// that hold each against the plain algorithm: with the knobs of their
// threads, which the program leaves as they are.
#ifndef WORTREG_APP_MAIN_LOOPS_H_
#define WORTREG_APP_MAIN_LOOPS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/run.h"

namespace wortreg {

// The main loop on one thread, over `input` (one that reads the run's input
// text).
void SequentialMainLoop(Run& run, BufferedInput& input);
inline void SequentialMainLoop(Run& run) { SequentialMainLoop(run, run.InputText); }
// The main loop on three threads (pipelined_loop.cc), with the outcome of
// the one on one thread: the same index, the same failure first.
void PipelinedMainLoop(Run& run);

// How the split loop shares its indexing round.
struct SplitSharing {
  size_t chunk_size = 1024;  // Distinct words a chunk.
  // This thread lets the other go first in both rounds (for the tests,
  // where it would otherwise take most of a short text): it reads only
  // once the other has read its stretch and all it takes over of this
  // one's, and indexes once the other has made the roads of all chunks.
  bool other_thread_first = false;
  // A thread done with its stretch takes half of what the other has left
  // of its own where that is at least this many bytes.
  uint64_t min_steal = uint64_t{1} << 20;
  // Where given, set to how many stretches the text was read in.
  size_t* stretches = nullptr;
};

// The main loop on two threads over stretches of the input, first cut at
// the first byte no word holds from byte `at` on (split_loop.cc): both
// threads find the distinct words of their stretches, then both make their
// roads, a chunk of words at a time. The outcome is that of one thread: where
// memory runs out before a word is indexed, the text is read again from its
// first byte on one thread, which needs less. False, with nothing read,
// where no such cut or no thread is to be had.
bool SplitMainLoop(Run& run, uint64_t at, SplitSharing sharing = {});

// Inputs from this size on are split (regular files whose reads come back):
// from here on the split loop is the faster (bench/README.md).
constexpr uint64_t kSplitFrom = uint64_t{1} << 20;

// The road of one word that has not been seen before: the stop-word test,
// the suffix rules, and the stem into the index. A word seen before needs
// none of it: its road depends on its bytes alone, and its stem is in the
// index already.
void IndexNewWord(Run& run, std::string_view word);

}  // namespace wortreg

#endif  // WORTREG_APP_MAIN_LOOPS_H_

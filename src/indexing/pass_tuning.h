// The knobs of the index pass, for the pass and the tests that hold it
// against the plain algorithm; the program takes TuningFor's.
#ifndef WORTREG_INDEXING_PASS_TUNING_H_
#define WORTREG_INDEXING_PASS_TUNING_H_

#include <cstddef>
#include <cstdint>

#include "indexing/index_pass.h"

namespace wortreg {

struct PassTuning {
  enum class Plan {
    kWhole,      // One part: the text, on the caller's thread (no workers).
    kStretches,  // Stretches of a regular file, each read at its own offsets.
    kBlocks,     // Blocks of a stream, read by the caller's thread.
  };
  Plan plan = Plan::kWhole;
  size_t workers = 0;          // Threads beside the caller's.
  uint64_t stretch_size = 0;   // Bytes, up to the next byte no word holds.
  size_t block_size = 0;       // Bytes of whole reads, up to the next byte no word holds.
  size_t ahead = 2;            // Parts taken beyond the committing one and one a worker.
  size_t chunk_size = 1024;    // New words a chunk.
  // The slots of a set a thread finds parts ahead against, beyond which it
  // forgets: a word it lists again costs the commit a lookup, a larger set
  // costs memory (bench/README.md).
  size_t ahead_set_slots = size_t{1} << 18;
  size_t* parts = nullptr;     // Where given, counts the parts found.
};

// Regular files from this size on are cut into stretches; below, threads
// do not pay.
constexpr uint64_t kStretchesFrom = uint64_t{1} << 20;
// A stretch's first-met words wait in memory until it commits: on a large
// vocabulary, larger stretches hold more of them (bench/README.md).
constexpr uint64_t kLargestStretch = uint64_t{4} << 20;

// The tuning for `in` on `processors` processors.
PassTuning TuningFor(const PassInput& in, size_t processors);

void IndexPass(PassInput in, const PassTuning& tuning);

}  // namespace wortreg

#endif  // WORTREG_INDEXING_PASS_TUNING_H_

// IndexPass: every word of the input text into the index, on the caller's
// thread and any number of workers, with the outcome of one thread: the
// same index bytes, the same first failure, the same reads of a pipe or a
// terminal.
//
// The text is found in parts, in text order: a regular file is cut into
// stretches at bytes no word holds; a stream (standard input, a pipe, a
// FIFO) is read by the caller's thread, the same reads in the same order
// as on one thread, and cut into blocks the same way. Each part goes
// through three stages:
//  - find: a thread reads the part and keeps the words it meets there for
//    the first time, against a set of its own; a set that grows large
//    forgets what it holds, so a word may be kept again, which the commit
//    then finds met before;
//  - prepare: each word new to the run gets the part of its road that
//    depends on the word alone (roads.h);
//  - commit: the caller's thread puts the parts' words in order through
//    the run's set of words met, and commits the new ones to the index.
// Threads take parts in text order, at most a few ahead of the commit, so
// memory stays bounded for a stream. A part nobody has taken when its turn
// to commit comes, the caller's thread finds itself against the run's set,
// committing as it goes: with no workers, that is the whole run, the loop
// of one thread. A worker prefers preparing to finding, so the commit
// waits little; the caller's thread, waiting for a part, finds the next
// one itself. Work goes to whoever is free: a fast thread takes more
// parts, which is the stealing between them.
//
// A part carries the failure met in it (a read that failed, memory that
// ran out) after its words; a prepared chunk carries the endless word
// that ended it. The commit raises each when it comes to it, so the first
// failure in text order wins, as on one thread, and nothing behind a
// failure or the end mark counts. Memory that ran out in a part found by a
// worker may be the workers' doing: that part is found again on the
// caller's thread. No worker throws; none outlives the pass.
//
// Under a memory limit (platform::MemoryLimited) the pass has no workers:
// their memory would come out of what one thread has.
//
// Where a part of a stream is read ahead, an endless word in a part before
// it would have ended one thread's reads there. So a stream is read ahead
// only for a rule set whose strippings all end (EveryStrippingEnds);
// otherwise the caller's thread reads it alone, as one thread does.
#ifndef WORTREG_INDEXING_INDEX_PASS_H_
#define WORTREG_INDEXING_INDEX_PASS_H_

#include <cstddef>
#include <string>

#include "collation/text_collator.h"
#include "index/index_list.h"
#include "stemming/rule_set.h"
#include "text/buffered_input.h"

namespace wortreg {

// What a pass reads and makes.
struct PassInput {
  BufferedInput& text;    // Open; read to its end or to the first failure.
  const RuleSet& rules;
  TIndexList& index;
  const TextCollator& collator;  // The index's, for the caller's thread.
  std::string locale;            // Of that collator: each worker makes its own.
};

// Indexes every word of the text on this thread and the workers the
// processors allow. Raises the first failure in text order.
void IndexPass(PassInput in);

}  // namespace wortreg

#endif  // WORTREG_INDEXING_INDEX_PASS_H_

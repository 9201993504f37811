// IndexPass: every word of the input text into the index, on the caller's
// thread and any number of workers, with the outcome of one thread: the
// same index bytes, the same first failure, the same reads of a pipe or a
// terminal.
//
// Three pieces, each in a file of its own:
//  - the part source (part_source.h), on the caller's thread, cuts the text
//    into parts in text order at bytes no word holds: stretches of a
//    regular file, read later at their own offsets; blocks of a stream,
//    read here with the reads one thread makes; or the whole text;
//  - the worker pool (worker_pool.h), which knows nothing of words, runs
//    jobs from one queue: find a part, prepare a chunk of new words, sort a
//    half of the index (the last two urgent);
//  - the ordered commit (index_pass.cc), on the caller's thread, makes
//    parts up to a bound (1 + workers + ahead, so that memory stays bounded
//    for a stream) and queues each to be found, then takes them in text
//    order: each part's words go through the run's set of words met, and
//    the new ones into the index.
//
// Each part goes through three steps:
//  - find: a worker reads the part and keeps the words it meets there for
//    the first time, against a set of its own; a set that grows large
//    forgets what it holds, so a word may be kept again, which the commit
//    then finds met before;
//  - prepare: when a part brings many new words, workers prepare their
//    roads in chunks, each word's stop-word test, stem and key (roads.h);
//  - commit: the caller's thread puts the part's words in order through
//    the run's set, and commits the new ones to the index.
// With no workers, the caller's thread finds each part itself against the
// run's set, committing as it goes: the loop of one thread.
//
// Failures: a part carries why it is the last, where it is (Part::Last:
// the text ends, the end mark, a read of a block that failed), and the
// failure met while it was found (a read of a stretch that failed, memory
// that ran out) after its words; a prepared chunk carries the endless word
// that ended it. A part found again keeps the first and drops the second. The commit raises each when it comes to it,
// so the first failure in text order wins, as on one thread, and nothing
// behind a failure or the end mark counts. No job throws out of the pool;
// no worker outlives the pass.
//
// Fallbacks: what a worker could not do, the caller's thread does. Every
// one of them:
//  - a part no worker has started when its turn to commit comes (the first
//    part always): the caller takes it back and finds it itself;
//  - a part in which memory ran out on a worker (maybe the workers' doing):
//    found again on the caller's thread;
//  - a chunk no worker has taken: the caller prepares it as it commits;
//  - a half of the sort no worker started: the caller sorts it too;
//  - a job that cannot be queued for lack of memory: the caller does it;
//  - threads or worker collators that cannot be had: fewer workers, down
//    to none;
//  - a part that cannot be made for lack of memory while others wait to
//    commit: no more are made until they have;
//  - under a memory limit (platform::MemoryLimited): no workers, whose
//    memory would come out of what one thread has;
//  - a stream whose reads a word could end early (an endless word, where
//    not every stripping ends: EveryStrippingEnds): no reading ahead, the
//    caller's thread reads it alone, as one thread does.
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

// TIndexList: the distinct stems of a run, written out in LocaleCompareText
// order.
#ifndef WORTREG_INDEX_INDEX_LIST_H_
#define WORTREG_INDEX_INDEX_LIST_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collation/text_collator.h"
#include "platform/platform.h"
#include "index/block_vector.h"
#include "index/byte_arena.h"
#include "index/entry_set.h"
#include "index/large_allocator.h"
#include "index/length_prefix.h"

namespace wortreg {

// Holds the same entries as a string list with the sorted flag on would,
// after the same adds: of stems that compare equal only the first added,
// all in ascending order. Instead of inserting in order on every add, which
// moves half the list each time, it collects the stems and orders them
// once, when asked.
//
// Stems equal apart from letter case are dropped as they come (one set of
// their case foldings); stems equal in other ways ("strasse", "straße")
// stand next to each other once ordered, where all but the first added are
// dropped. An entry's key (AppendKey) is made when it is added.
class TIndexList {
 public:
  explicit TIndexList(const TextCollator& collator)
      : collator_(&collator),
        foldings_(platform::RandomSeed(),
                  [this](uint32_t entry) { return collator_->CaseFolding(At(entry), folding_there_); }) {}
  // The set of long entries refers to its list.
  TIndexList(const TIndexList&) = delete;
  TIndexList& operator=(const TIndexList&) = delete;

  // Adds stem unless an equal one is there.
  void Add(std::string_view stem);
  // The same for stems of up to kLongEntry bytes whose keys were made
  // already (by another thread, with a collator of the same locale), in
  // order. Where each stem's case folding stands in the set of foldings is
  // fetched a few stems ahead, so that the trips to memory overlap.
  struct Keyed {
    std::string_view stem;
    std::string_view key;
  };
  void AddWithKeys(std::span<const Keyed> stems);

  // Entries longer than this get no key; see Order().
  static constexpr size_t kLongEntry = 4096;

  // Appends the key an entry of `stem` is ordered by: none for a long one
  // or where the collator makes no keys; else its quick key where it has
  // one, which costs a table lookup a byte; else its sort key.
  static void AppendKey(const TextCollator& collator, std::string_view stem, std::string& out);


  // Runs `there` on another thread while `here` runs on this one, and
  // returns once both are done; a failure of either is raised.
  using ShareWork =
      std::function<void(const std::function<void()>& there, const std::function<void()>& here)>;
  // Orders the entries now, for Text and Items, sharing the sorting by
  // `share` where that pays. Where that fails (memory), or an entry is
  // added after it, they order the entries themselves.
  void SortAhead(const ShareWork& share);

  // The entries in ascending order.
  std::vector<std::string> Items() const;
  // The index text: each entry in order, followed by CR LF.
  LargeString Text() const;

 private:
  // In bytes_, an entry is its stem's length prefix (length_prefix.h),
  // its stem and its key.
  struct Entry {
    uint64_t place : ByteArena::kPlaceBits;  // In bytes_.
    uint64_t key_length : 64 - ByteArena::kPlaceBits;  // Keys are of stems up to kLongEntry bytes.
  };
  static_assert(TIndexList::kLongEntry * 8 < (uint64_t{1} << (64 - ByteArena::kPlaceBits)));
  void AddLong(std::string_view stem);
  // Whether no stem equal apart from case was added; then it counts as one,
  // the entry added next.
  bool NewFolding(std::string_view stem) {
    if (entries_.size() >= UINT32_MAX) throw std::length_error("index");  // Numbered in 32 bits.
    return foldings_.Insert(collator_->CaseFolding(stem, scratch_), static_cast<uint32_t>(entries_.size()));
  }
  void Append(std::string_view stem, std::string_view key);
  // Puts an entry's bytes in bytes_; returns their place and, in *size,
  // how many they are.
  uint64_t Keep(std::string_view stem, std::string_view key, size_t* size);
  // An entry: the first 8 bytes of its key as a number, its key, and its
  // number.
  struct Sortable {
    uint64_t prefix;
    const char* key;
    uint32_t key_length;  // Sort keys are short: their stems are.
    uint32_t entry;
    // A quick key starts with a 0 byte, a sort key never.
    bool Quick() const { return key_length > 0 && (prefix >> 56) == 0; }
  };
  std::string_view KeyOf(size_t i) const;  // Empty for a long entry.
  int CompareSorted(const Sortable& a, const Sortable& b) const;
  // Orders the runs of the same quick key by the collator; equal entries
  // stay in the order added.
  void OrderSameQuickKeys(LargeVector<Sortable>& sorted) const;
  // All entries in ascending order, equal ones in the order added.
  LargeVector<Sortable> SortByKeys(const ShareWork* share) const;
  // What SortAhead ordered, where it still holds.
  const LargeVector<Sortable>* SortedAhead() const {
    return sorted_for_ == entries_.size() ? &sorted_ : nullptr;
  }
  void AppendText(std::span<const Sortable> sorted, size_t from, size_t to, LargeString& text) const;
  std::vector<size_t> Order() const;  // Entry numbers in ascending order.
  std::vector<size_t> OrderByCompare() const;
  std::vector<size_t> FirstOfEqual(const std::vector<size_t>& sorted) const;
  std::string_view At(size_t i) const { return PrefixedBytes(bytes_.At(entries_[i].place)); }

  const TextCollator* collator_;
  // The case foldings of the entries up to kLongEntry, by their numbers;
  // an entry's folding is made again where the set asks for it.
  EntrySet foldings_;
  std::string folding_there_;
  // Orders entry numbers by their stems; equal stems are one element.
  struct LongLess {
    const TIndexList* list;
    bool operator()(size_t a, size_t b) const {
      return list->collator_->Compare(list->At(a), list->At(b)) < 0;
    }
  };
  std::set<size_t, LongLess> long_entries_{LongLess{this}};  // The longer ones.
  std::string scratch_;
  std::string key_;  // The key being made.
  // Of AddWithKeys: the foldings end to end, where each ends, their hashes.
  std::string folded_;
  std::vector<size_t> folded_ends_;
  std::vector<uint64_t> folded_hashes_;
  // The entries' stems, each followed by its key, made as it comes (a long
  // entry has none), so that ordering them at the end only sorts. An entry
  // of 8 bytes finds them by their place.
  ByteArena bytes_;
  size_t stem_bytes_ = 0;  // Of the stems alone.
  BlockVector<Entry> entries_;  // In the order added.
  LargeVector<Sortable> sorted_;  // By SortAhead, for its first sorted_for_ entries.
  size_t sorted_for_ = SIZE_MAX;
};

}  // namespace wortreg

#endif  // WORTREG_INDEX_INDEX_LIST_H_

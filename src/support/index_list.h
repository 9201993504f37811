// TIndexList: the distinct stems of a run, written out in LocaleCompareText
// order.
#ifndef WORTREG_SUPPORT_INDEX_LIST_H_
#define WORTREG_SUPPORT_INDEX_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/byte_set.h"
#include "support/locale_compare.h"
#include "support/platform.h"

namespace wortreg {

// Holds the same entries as a string list with the sorted flag on would,
// after the same adds: of stems that compare equal only the first added
// (found by the collator's equality form), all in ascending order. Instead
// of inserting in order on every add, which moves half the list each time,
// it collects the stems and orders them once, by their sort keys, when
// asked.
class TIndexList {
 public:
  explicit TIndexList(const TextCollator& collator = UserCollator())
      : collator_(&collator), equal_forms_(platform::RandomSeed()) {}

  // Adds stem unless an equal one is there.
  void Add(std::string_view stem);
  size_t Count() const { return entries_.size(); }

  // The entries in ascending order.
  std::vector<std::string> Items() const;
  // The index text: each entry in order, followed by CR LF.
  std::string Text() const;

 private:
  struct Entry {
    size_t offset;  // In bytes_.
    size_t length;
  };
  std::vector<size_t> Order() const;  // Entry numbers in ascending order.
  std::vector<size_t> OrderByCompare() const;
  std::string_view At(size_t i) const {
    return std::string_view(bytes_.data() + entries_[i].offset, entries_[i].length);
  }

  const TextCollator* collator_;
  ByteSet equal_forms_;  // The entries' equality forms.
  std::string scratch_;
  std::string bytes_;
  std::vector<Entry> entries_;  // In the order added.
};

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_INDEX_LIST_H_

/*
 * Keeps the stems in the order added, joined in one byte string, and sorts only when Items or Text
 * asks. Order builds one sort key per entry and sorts entry numbers by those keys, so the entries
 * themselves stay in place.
 */
#include "support/index_list.h"

#include <algorithm>
#include <cstring>

namespace wortreg {

void TIndexList::Add(std::string_view stem) {
  bool added = HasUpperCase(stem) ? folded_.Insert(FoldCase(stem)) : folded_.Insert(stem);
  if (!added) return;
  // The size is read before the append, because that is where the stem will start.
  entries_.push_back({bytes_.size(), stem.size()});
  bytes_.append(stem);
}

std::vector<size_t> TIndexList::Order() const {
  std::string keys;
  std::vector<Entry> key_of(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t start = keys.size();
    collator_->AppendSortKey(At(i), keys);
    key_of[i] = {start, keys.size() - start};
  }
  std::vector<size_t> order(entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // No two keys are equal: equal keys would mean stems equal apart from case.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Entry& ka = key_of[a];
    const Entry& kb = key_of[b];
    int c = std::memcmp(keys.data() + ka.offset, keys.data() + kb.offset,
                        std::min(ka.length, kb.length));
    // memcmp saw only the common length, so where one key begins the other, the shorter comes
    // first.
    return c != 0 ? c < 0 : ka.length < kb.length;
  });
  return order;
}

std::vector<std::string> TIndexList::Items() const {
  std::vector<std::string> items;
  items.reserve(entries_.size());
  for (size_t i : Order()) items.emplace_back(At(i));
  return items;
}

std::string TIndexList::Text() const {
  std::string text;
  text.reserve(bytes_.size() + 2 * entries_.size());
  for (size_t i : Order()) {
    text += At(i);
    text += "\r\n";
  }
  return text;
}

}  // namespace wortreg

#include "index/index_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wortreg {

void TIndexList::Add(std::string_view stem) {
  if (stem.size() > kLongEntry) {
    AddLong(stem);
    return;
  }
  if (!equal_forms_.Insert(collator_->EqualityForm(stem, scratch_))) return;
  entries_.push_back({bytes_.size(), stem.size()});
  bytes_.append(stem);
}

// A long stem is kept once, in bytes_: its equals are found by comparing,
// in an ordered set of the long entries.
void TIndexList::AddLong(std::string_view stem) {
  entries_.push_back({bytes_.size(), stem.size()});
  bytes_.append(stem);
  if (!long_entries_.insert(entries_.size() - 1).second) {
    entries_.pop_back();
    bytes_.resize(bytes_.size() - stem.size());
  }
}

// Without sort keys: a stable sort by the comparison itself, so that of
// equal stems the first added comes first, and then only that one is kept.
std::vector<size_t> TIndexList::OrderByCompare() const {
  std::vector<size_t> order(entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return collator_->Compare(At(a), At(b)) < 0;
  });
  std::vector<size_t> kept;
  kept.reserve(order.size());
  for (size_t i : order) {
    if (kept.empty() || collator_->Compare(At(kept.back()), At(i)) != 0) kept.push_back(i);
  }
  return kept;
}

std::vector<size_t> TIndexList::Order() const {
  if (!collator_->HasSortKeys()) return OrderByCompare();
  // Each entry's sort key, and its first 8 bytes as a number: most
  // comparisons are decided by these without touching the keys. A long
  // entry has no key (a key is several times its size) and is compared
  // with the collator, which orders exactly as the keys do.
  constexpr size_t kNoKey = SIZE_MAX;
  struct Sortable {
    uint64_t prefix;
    size_t entry;
    size_t key_offset;
    size_t key_length;
  };
  std::string keys;
  std::vector<Sortable> sortable(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].length > kLongEntry) {
      sortable[i] = {0, i, 0, kNoKey};
      continue;
    }
    size_t start = keys.size();
    collator_->AppendSortKey(At(i), keys);
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k) {
      unsigned char byte = start + k < keys.size() ? static_cast<unsigned char>(keys[start + k]) : 0;
      prefix = prefix << 8 | byte;
    }
    sortable[i] = {prefix, i, start, keys.size() - start};
  }
  // No two keys are equal: equal keys would mean stems equal apart from case.
  std::sort(sortable.begin(), sortable.end(), [&](const Sortable& a, const Sortable& b) {
    if (a.key_length == kNoKey || b.key_length == kNoKey) {
      return collator_->Compare(At(a.entry), At(b.entry)) < 0;
    }
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    int c = std::memcmp(keys.data() + a.key_offset, keys.data() + b.key_offset,
                        std::min(a.key_length, b.key_length));
    return c != 0 ? c < 0 : a.key_length < b.key_length;
  });
  std::vector<size_t> order(sortable.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = sortable[i].entry;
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

#include "index/index_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "support/both_threads.h"

namespace wortreg {
namespace {

// From how many entries a second thread sorts half of them.
constexpr size_t kTwoThreadSort = 1 << 15;

}  // namespace

void TIndexList::Add(std::string_view stem) {
  if (stem.size() > kLongEntry) {
    AddLong(stem);
    return;
  }
  if (!NewFolding(stem)) return;
  key_.clear();
  if (collator_->HasSortKeys()) collator_->AppendSortKey(stem, key_);
  Append(stem, key_);
}

void TIndexList::Reserve(size_t count, size_t bytes) {
  foldings_.Reserve(foldings_.Count() + count, bytes_.size() + bytes);
  entries_.reserve(entries_.size() + count);
  bytes_.reserve(bytes_.size() + bytes);
  // A sort key of a stem of Latin letters is about as long as the stem and
  // its level separators. (Room not used costs no memory: no page of it is
  // touched.)
  if (collator_->HasSortKeys()) keys_.reserve(keys_.size() + bytes + 8 * count);
}

void TIndexList::AddWithKey(std::string_view stem, std::string_view key) {
  if (NewFolding(stem)) Append(stem, key);
}

void TIndexList::Append(std::string_view stem, std::string_view key) {
  keys_.append(key);
  entries_.push_back({bytes_.size(), stem.size(), keys_.size()});
  bytes_.append(stem);
}

// A long stem is kept once, in bytes_: its equals are found by comparing,
// in an ordered set of the long entries.
void TIndexList::AddLong(std::string_view stem) {
  entries_.push_back({bytes_.size(), stem.size(), keys_.size()});
  bytes_.append(stem);
  if (!long_entries_.insert(entries_.size() - 1).second) {
    entries_.pop_back();
    bytes_.resize(bytes_.size() - stem.size());
  }
}

// Of each run of equal entries in `sorted` (ascending, equal ones in the
// order added), the first.
std::vector<size_t> TIndexList::FirstOfEqual(const std::vector<size_t>& sorted) const {
  std::vector<size_t> kept;
  kept.reserve(sorted.size());
  for (size_t i : sorted) {
    if (kept.empty() || collator_->Compare(At(kept.back()), At(i)) != 0) kept.push_back(i);
  }
  return kept;
}

// Without sort keys: a stable sort by the comparison itself.
std::vector<size_t> TIndexList::OrderByCompare() const {
  std::vector<size_t> order(entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return collator_->Compare(At(a), At(b)) < 0;
  });
  return FirstOfEqual(order);
}

std::vector<size_t> TIndexList::Order() const {
  if (!collator_->HasSortKeys()) return OrderByCompare();
  // Each entry's sort key, and its first 8 bytes as a number: most
  // comparisons are decided by these without touching the keys. A long
  // entry has no key (a key is several times its size) and is compared
  // with the collator, which orders exactly as the keys do. Equal entries
  // go in the order added.
  struct Sortable {
    uint64_t prefix;
    size_t entry;
  };
  LargeVector<std::string_view> keys(entries_.size());
  LargeVector<Sortable> sortable(entries_.size());
  bool all_keyed = true;
  for (size_t i = 0, start = 0; i < entries_.size(); start = entries_[i++].key_end) {
    keys[i] = std::string_view(keys_.data() + start, entries_[i].key_end - start);
    all_keyed = all_keyed && !keys[i].empty();
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k) {
      prefix = prefix << 8 | (k < keys[i].size() ? static_cast<unsigned char>(keys[i][k]) : 0);
    }
    sortable[i] = {prefix, i};
  }
  auto compare = [&](const Sortable& a, const Sortable& b) {
    const std::string_view& ka = keys[a.entry];
    const std::string_view& kb = keys[b.entry];
    if (ka.empty() || kb.empty()) return collator_->Compare(At(a.entry), At(b.entry));
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    return ka.compare(kb);
  };
  auto less = [&](const Sortable& a, const Sortable& b) {
    int c = compare(a, b);
    return c != 0 ? c < 0 : a.entry < b.entry;
  };
  // The order is total (equal entries by their number), so one sort or two
  // halves merged give the same. Where only keys are compared, no thread
  // touches the collator.
  if (two_threads_ && all_keyed && sortable.size() >= kTwoThreadSort) {
    auto middle = sortable.begin() + static_cast<std::ptrdiff_t>(sortable.size() / 2);
    RunBoth([&] { std::sort(middle, sortable.end(), less); },
            [&] { std::sort(sortable.begin(), middle, less); });
    std::inplace_merge(sortable.begin(), middle, sortable.end(), less);
  } else {
    std::sort(sortable.begin(), sortable.end(), less);
  }
  // Of each run of equal entries, the first added. Neighbours of other
  // prefixes differ without a look at their keys.
  std::vector<size_t> kept;
  kept.reserve(sortable.size());
  for (size_t i = 0; i < sortable.size(); ++i) {
    if (i > 0 && compare(sortable[i - 1], sortable[i]) == 0) continue;
    kept.push_back(sortable[i].entry);
  }
  return kept;
}

std::vector<std::string> TIndexList::Items() const {
  std::vector<std::string> items;
  std::vector<size_t> order = Order();
  items.reserve(order.size());
  for (size_t i : order) items.emplace_back(At(i));
  return items;
}

std::string TIndexList::Text() const {
  std::string text;
  text.reserve(bytes_.size() + 2 * entries_.size());
  std::vector<size_t> order = Order();
  // The entries lie scattered in the order added: their places are asked
  // for ahead, so that the trips to memory overlap.
  constexpr size_t kAhead = 8;
  for (size_t n = 0; n < order.size(); ++n) {
    if (n + 2 * kAhead < order.size()) __builtin_prefetch(&entries_[order[n + 2 * kAhead]]);
    if (n + kAhead < order.size()) __builtin_prefetch(bytes_.data() + entries_[order[n + kAhead]].offset);
    text += At(order[n]);
    text += "\r\n";
  }
  return text;
}

}  // namespace wortreg

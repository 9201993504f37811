#include "index/index_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>


namespace wortreg {
namespace {

// From how many entries a second thread sorts half of them.
constexpr size_t kTwoThreadSort = 1 << 15;

}  // namespace

void TIndexList::AppendKey(const TextCollator& collator, std::string_view stem, std::string& out) {
  if (!collator.HasSortKeys() || stem.size() > kLongEntry) return;
  if (!collator.AppendQuickKey(stem, out)) collator.AppendSortKey(stem, out);
}

void TIndexList::Add(std::string_view stem) {
  if (stem.size() > kLongEntry) {
    AddLong(stem);
    return;
  }
  if (!NewFolding(stem)) return;
  key_.clear();
  AppendKey(*collator_, stem, key_);
  Append(stem, key_);
}

void TIndexList::AddWithKeys(std::span<const Keyed> stems) {
  constexpr size_t kAhead = 8;  // Enough to cover a trip to memory.
  folded_.clear();
  folded_ends_.clear();
  folded_hashes_.clear();
  if (entries_.size() + stems.size() >= UINT32_MAX) throw std::length_error("index");  // Numbered in 32 bits.
  for (const Keyed& stem : stems) {
    std::string_view folding = collator_->CaseFolding(stem.stem, scratch_);
    folded_.append(folding);
    folded_ends_.push_back(folded_.size());
    folded_hashes_.push_back(foldings_.HashOf(folding));
  }
  size_t start = 0;
  for (size_t i = 0; i < stems.size(); ++i) {
    if (i + kAhead < stems.size()) foldings_.Prefetch(folded_hashes_[i + kAhead]);
    std::string_view folding(folded_.data() + start, folded_ends_[i] - start);
    start = folded_ends_[i];
    if (foldings_.InsertHashed(folding, folded_hashes_[i], static_cast<uint32_t>(entries_.size()))) {
      Append(stems[i].stem, stems[i].key);
    }
  }
}

uint64_t TIndexList::Keep(std::string_view stem, std::string_view key, size_t* size) {
  *size = LengthPrefixSize(stem.size()) + stem.size() + key.size();
  char* at;
  uint64_t place = bytes_.Extend(*size, &at);
  at = PutLengthPrefix(stem.size(), at);
  if (!stem.empty()) std::memcpy(at, stem.data(), stem.size());
  if (!key.empty()) std::memcpy(at + stem.size(), key.data(), key.size());
  return place;
}

void TIndexList::Append(std::string_view stem, std::string_view key) {
  size_t size;
  entries_.push_back({Keep(stem, key, &size), key.size()});
  stem_bytes_ += stem.size();
}

// A long stem is kept once, in bytes_: its equals are found by comparing,
// in an ordered set of the long entries.
void TIndexList::AddLong(std::string_view stem) {
  size_t size;
  entries_.push_back({Keep(stem, {}, &size), 0});
  if (!long_entries_.insert(entries_.size() - 1).second) {
    entries_.pop_back();
    bytes_.TakeBack(size);
    return;
  }
  stem_bytes_ += stem.size();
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

std::string_view TIndexList::KeyOf(size_t i) const {
  std::string_view stem = At(i);
  return std::string_view(stem.data() + stem.size(), entries_[i].key_length);
}

int TIndexList::CompareSorted(const Sortable& a, const Sortable& b) const {
  if (a.key_length == 0 || b.key_length == 0 || a.Quick() != b.Quick()) {
    return collator_->Compare(At(a.entry), At(b.entry));
  }
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  int c = std::string_view(a.key, a.key_length).compare(std::string_view(b.key, b.key_length));
  if (c != 0 || !a.Quick()) return c;
  return collator_->Compare(At(a.entry), At(b.entry));
}

void TIndexList::OrderSameQuickKeys(LargeVector<Sortable>& sorted) const {
  auto same_key = [](const Sortable& a, const Sortable& b) {
    return a.prefix == b.prefix &&
           std::string_view(a.key, a.key_length) == std::string_view(b.key, b.key_length);
  };
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i + 1;
    while (j < sorted.size() && same_key(sorted[i], sorted[j])) ++j;
    if (j - i > 1) {
      std::stable_sort(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                       sorted.begin() + static_cast<std::ptrdiff_t>(j),
                       [this](const Sortable& a, const Sortable& b) {
                         return collator_->Compare(At(a.entry), At(b.entry)) < 0;
                       });
    }
    i = j;
  }
}

// Most comparisons are decided by the keys' first 8 bytes as a number,
// without touching the keys. The collator, which orders exactly as the
// keys do where they differ, compares a long entry (it has no key: a key is
// several times its size), an entry with a quick key and one with a sort
// key, and two of the same quick key. Equal entries go in the order added,
// so the order is total, and however the sorting is shared, it ends the
// same.
//
// Shared by two threads where no thread need touch the collator: where
// every entry has a sort key, or every entry a quick key. The entries
// whose prefix is below the median of a sample go to the front, the others
// to the back, and each thread sorts one part by the keys' bytes; the runs
// of the same quick key are ordered by the collator after that, on this
// thread.
LargeVector<TIndexList::Sortable> TIndexList::SortByKeys(const ShareWork* share) const {
  const size_t count = entries_.size();
  if (count > UINT32_MAX) throw std::length_error("index");
  auto prefix_of = [](std::string_view key) {
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k) {
      prefix = prefix << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0);
    }
    return prefix;
  };
  uint64_t pivot = 0;
  if (count > 0) {
    std::vector<uint64_t> sample;
    for (size_t i = 0; i < count; i += count / 1024 + 1) sample.push_back(prefix_of(KeyOf(i)));
    auto median = sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2);
    std::nth_element(sample.begin(), median, sample.end());
    pivot = *median;
  }
  LargeVector<Sortable> sorted(count);
  size_t front = 0, back = count;
  bool all_keyed = true;
  size_t quick = 0;
  for (size_t i = 0; i < count; ++i) {
    std::string_view key = KeyOf(i);
    all_keyed = all_keyed && !key.empty();
    Sortable entry{prefix_of(key), key.data(), static_cast<uint32_t>(key.size()), static_cast<uint32_t>(i)};
    quick += entry.Quick();
    sorted[entry.prefix < pivot ? front++ : --back] = entry;
  }
  auto less = [this](const Sortable& a, const Sortable& b) {
    int c = CompareSorted(a, b);
    return c != 0 ? c < 0 : a.entry < b.entry;
  };
  // Of keys of one kind, without the collator.
  auto key_less = [](const Sortable& a, const Sortable& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    int c = std::string_view(a.key, a.key_length).compare(std::string_view(b.key, b.key_length));
    return c != 0 ? c < 0 : a.entry < b.entry;
  };
  auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(front);
  if (share != nullptr && all_keyed && (quick == 0 || quick == count) && count >= kTwoThreadSort) {
    (*share)([&] { std::sort(middle, sorted.end(), key_less); },
             [&] { std::sort(sorted.begin(), middle, key_less); });
    if (quick > 0) OrderSameQuickKeys(sorted);
  } else {
    std::sort(sorted.begin(), sorted.end(), less);
  }
  return sorted;
}

void TIndexList::SortAhead(const ShareWork& share) {
  if (!collator_->HasSortKeys()) return;
  try {
    sorted_ = SortByKeys(&share);
    sorted_for_ = entries_.size();
  } catch (...) {  // Left to Text, which raises what it meets.
    LargeVector<Sortable>().swap(sorted_);
    sorted_for_ = SIZE_MAX;
  }
}

std::vector<size_t> TIndexList::Order() const {
  if (!collator_->HasSortKeys()) return OrderByCompare();
  LargeVector<Sortable> made;
  const LargeVector<Sortable>* ahead = SortedAhead();
  const LargeVector<Sortable>& sorted = ahead != nullptr ? *ahead : (made = SortByKeys(nullptr));
  std::vector<size_t> kept;
  kept.reserve(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || CompareSorted(sorted[i - 1], sorted[i]) != 0) kept.push_back(sorted[i].entry);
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

// Appends to `text` the entries sorted[from] to sorted[to], each followed
// by CR LF, but of a run of equal entries only the first (the first added).
// Neighbours of other prefixes differ without a look at their keys. The
// entries lie scattered in the order added: their places are asked for
// ahead, so that the trips to memory overlap.
void TIndexList::AppendText(std::span<const Sortable> sorted, size_t from, size_t to,
                            LargeString& text) const {
  constexpr size_t kAhead = 8;
  for (size_t n = from; n < to; ++n) {
    if (n + 2 * kAhead < to) __builtin_prefetch(&entries_[sorted[n + 2 * kAhead].entry]);
    if (n + kAhead < to) __builtin_prefetch(bytes_.At(entries_[sorted[n + kAhead].entry].place));
    if (n > 0 && CompareSorted(sorted[n - 1], sorted[n]) == 0) continue;
    text += At(sorted[n].entry);
    text += "\r\n";
  }
}

LargeString TIndexList::Text() const {
  LargeString text;
  if (!collator_->HasSortKeys()) {
    for (size_t i : Order()) {
      text += At(i);
      text += "\r\n";
    }
    return text;
  }
  LargeVector<Sortable> made;
  const LargeVector<Sortable>* sorted = SortedAhead();
  if (sorted == nullptr) {
    made = SortByKeys(nullptr);
    sorted = &made;
  }
  text.reserve(stem_bytes_ + 2 * sorted->size());
  AppendText(*sorted, 0, sorted->size(), text);
  return text;
}

}  // namespace wortreg

// FormTable: the forms the search for endless strippings has met
// (termination.cc), by their keys.
#ifndef WORTREG_STEMMING_FORM_TABLE_H_
#define WORTREG_STEMMING_FORM_TABLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace wortreg::termination {

// The forms met, each under an id, with whether it is on the search's path
// or done. Keys lie end to end in slabs of an arena and the table holds
// ids: a million forms are a few large slabs, not millions of small ones
// (which some heaps, Wine's among them, handle slowly). Nothing of it is
// copied as it grows but the slots, so that what it holds is what the
// process holds for it.
class FormTable {
 public:
  enum class Color : uint8_t { kOnStack, kDone };
  static constexpr uint32_t kNone = static_cast<uint32_t>(-1);

  size_t size() const { return entries_.size(); }

  // The id of `key`, or kNone.
  uint32_t Find(std::string_view key) const {
    if (slots_.empty()) return kNone;
    for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      uint32_t id = slots_[i];
      if (id == kNone || KeyOf(id) == key) return id;
    }
  }
  // Adds a key not in the table; returns its id.
  uint32_t Add(std::string_view key, Color color) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    uint32_t id = static_cast<uint32_t>(entries_.size());
    entries_.push_back({Store(key), static_cast<uint32_t>(key.size()), color, false});
    Place(id);
    return id;
  }
  Color ColorOf(uint32_t id) const { return entries_[id].color; }
  // Searched on a path whose words were all stop words at it or at some
  // form that follows it: another path's words may not be, and what
  // follows is searched again for them.
  bool Tainted(uint32_t id) const { return entries_[id].tainted; }
  void SetTainted(uint32_t id, bool tainted) { entries_[id].tainted = tainted; }
  // What the table holds, and what its next growth adds while the old
  // slots are still held.
  size_t Bytes() const {
    return arena_bytes_ + entries_.size() * sizeof(Entry) + 3 * slots_.size() * sizeof(uint32_t);
  }
  void SetColor(uint32_t id, Color color) { entries_[id].color = color; }

 private:
  struct Entry {
    const char* key;
    uint32_t length;
    Color color;
    bool tainted = false;
  };
  static constexpr size_t kSlab = size_t{1} << 20;
  std::string_view KeyOf(uint32_t id) const { return {entries_[id].key, entries_[id].length}; }
  size_t Home(std::string_view key) const {
    return std::hash<std::string_view>()(key) & (slots_.size() - 1);
  }
  const char* Store(std::string_view key) {
    if (key.size() > capacity_ - used_) {
      capacity_ = std::max(kSlab, key.size());
      slabs_.push_back(std::make_unique<char[]>(capacity_));
      arena_bytes_ += capacity_;
      used_ = 0;
    }
    char* at = slabs_.back().get() + used_;
    std::memcpy(at, key.data(), key.size());
    used_ += key.size();
    return at;
  }
  void Place(uint32_t id) {
    size_t i = Home(KeyOf(id));
    while (slots_[i] != kNone) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = id;
  }
  void Grow() {
    slots_.assign(slots_.empty() ? 1024 : 2 * slots_.size(), kNone);
    for (uint32_t id = 0; id < entries_.size(); ++id) Place(id);
  }

  std::vector<std::unique_ptr<char[]>> slabs_;
  size_t capacity_ = 0, used_ = 0;  // Of the last slab.
  size_t arena_bytes_ = 0;
  std::deque<Entry> entries_;
  std::vector<uint32_t> slots_;
};

}  // namespace wortreg::termination

#endif  // WORTREG_STEMMING_FORM_TABLE_H_

/*
 * Keeps byte strings in one vector and searches, inserts and sorts them by a single three-way
 * comparison chosen at construction. A sorted add goes through the binary search, which gives both
 * the duplicate test and the insert position. Loading gathers the whole content before it touches
 * the entries.
 */
#include "stemming/string_list.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "support/failures.h"
#include "support/line_split.h"

namespace wortreg {

TStringList::TStringList(TextOrder order)
    : compare_(order ? std::move(order) : [](std::string_view a, std::string_view b) {
        return a.compare(b);
      }) {}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

bool TStringList::Find(std::string_view word, size_t* position) const {
  size_t low = 0, high = items_.size();  // Search [low, high).
  bool found = false;
  // Entries before low are less than the word, entries from high on are not, so low ends as the
  // insert position: "c" in b, d, f, h narrows [0,4) to [0,2), [0,1), [1,1).
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    int c = compare_(items_[middle], word);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle;
      if (c == 0) {
        found = true;
        low = middle;
        break;
      }
    }
  }
  *position = low;
  return found;
}

size_t TStringList::Add(std::string_view word) {
  if (!sorted_) {
    items_.emplace_back(word);
    return items_.size() - 1;
  }
  size_t position;
  if (!Find(word, &position)) {
    items_.emplace(items_.begin() + static_cast<std::ptrdiff_t>(position), word);
  }
  return position;
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const std::string& a, const std::string& b) {
                     return compare_(a, b) < 0;
                   });
}

void TStringList::LoadFromFile(const std::string& name) {
  platform::FileHandle file;
  if (platform::OpenForReading(name, &file) != 0) {
    Raise<EFOpenError>(MessageId::kCannotOpen, name);
  }
  // Read to the end, whatever the size says: FIFOs, devices and /proc
  // files tell no size or a wrong one.
  std::string content;
  uint64_t size = 0;
  int error = platform::FileSize(file, &size);
  // The extra byte leaves room for the read that finds the end, so a correct size needs no growth.
  if (error == 0) content.resize(size + 1);
  size_t got = 0;
  while (error == 0) {
    // A read into no room would give 0 bytes and pass for the end; from size 0 the buffer goes
    // from 1 to 4098.
    if (got == content.size()) content.resize(2 * content.size() + 4096);
    size_t n = 0;
    error = platform::ReadBytes(file, content.data() + got, content.size() - got, &n);
    if (n == 0) break;
    got += n;
  }
  // Closed before the error is raised, so both ways out release the file.
  platform::CloseFile(file);
  if (error != 0) {  // No entry from bytes that were not read.
    Raise<EFOpenError>(MessageId::kCannotOpen, name);
  }
  content.resize(got);
  items_ = SplitLines(content);
}

std::string TStringList::Text() const {
  size_t size = 0;
  for (const std::string& item : items_) size += item.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& item : items_) {
    text += item;
    text += "\r\n";
  }
  return text;
}

}  // namespace wortreg

// TStringList: an ordered list of byte strings, as the rule files are read
// into and the stop words are kept in.
#ifndef WORTREG_STEMMING_STRING_LIST_H_
#define WORTREG_STEMMING_STRING_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "collation/text_order.h"

namespace wortreg {

class TStringList {
 public:
  // The list orders and searches by `order`; a list made without one (a
  // list of rule lines, never ordered) orders by bytes. Duplicates are
  // always ignored on a sorted add.
  explicit TStringList(TextOrder order = {});

  size_t Count() const { return items_.size(); }
  void Clear() { items_.clear(); }
  const std::string& operator[](size_t i) const { return items_[i]; }
  const std::vector<std::string>& Items() const { return items_; }

  // Turning the flag on sorts the list; every later add then inserts in
  // order.
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);

  // Binary search on a list in ascending order, sorted flag or not. Returns
  // whether an equal entry exists; *position is that entry, or where the
  // word would have to be inserted to keep the order.
  bool Find(std::string_view word, size_t* position) const;

  // Appends to an unsorted list. On a sorted list, inserts in order unless
  // an equal entry is there, which then stays as it is.
  size_t Add(std::string_view word);

  // Puts the entries in ascending order; equal entries in no set order.
  void Sort();

  // Replaces the content by the lines of a file. Raises EFOpenError with the
  // file name when the file cannot be opened or read whole; the list is then
  // unchanged.
  void LoadFromFile(const std::string& name);

  // The list in the index file format: each entry, then CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> items_;
  bool sorted_ = false;
  TextOrder compare_;
};

}  // namespace wortreg

#endif  // WORTREG_STEMMING_STRING_LIST_H_

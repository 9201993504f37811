#include "platform/locale_compare.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "platform/platform.h"

namespace wortreg {
namespace {

// Code page 1252 bytes 0x80-0x9F; the five bytes the code page leaves
// undefined keep their own value, as C1 controls.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The lower-case partner of a code page 1252 byte, or the byte itself.
unsigned char FoldByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
  }
}

// Byte -> UTF-16 of its lower-case partner.
std::array<char16_t, 256> MakeFoldTable() {
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    unsigned char f = FoldByte(static_cast<unsigned char>(b));
    table[b] = (f >= 0x80 && f < 0xA0) ? kHighControls[f - 0x80] : f;
  }
  return table;
}

const std::array<char16_t, 256> kFold = MakeFoldTable();

std::array<unsigned char, 256> MakeFoldBytes() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = FoldByte(static_cast<unsigned char>(b));
  return table;
}

const std::array<unsigned char, 256> kFoldBytes = MakeFoldBytes();

void Decode(std::string_view bytes, std::vector<char16_t>& out) {
  out.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[i] = kFold[static_cast<unsigned char>(bytes[i])];
  }
}

void CheckStatus(UErrorCode status) {
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
}

UCollator* Collator(std::uintptr_t handle) { return reinterpret_cast<UCollator*>(handle); }

}  // namespace

TextCollator::TextCollator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) {  // An unusable locale name: fall back to root.
    CheckStatus(status);
    status = U_ZERO_ERROR;
    collator = ucol_open("", &status);
    CheckStatus(status);
    if (U_FAILURE(status)) throw std::bad_alloc();
  }
  handle_ = reinterpret_cast<std::uintptr_t>(collator);
  ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_IDENTICAL, &status);
  ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
  CheckStatus(status);
}

TextCollator::~TextCollator() { ucol_close(Collator(handle_)); }

namespace {

// A UCharIterator over code page 1252 bytes, giving each byte's lower-case
// partner in UTF-16: long strings are collated without a decoded copy.
int32_t IterGetIndex(UCharIterator* it, UCharIteratorOrigin origin) {
  switch (origin) {
    case UITER_CURRENT: return it->index;
    case UITER_LIMIT:
    case UITER_LENGTH: return it->length;
    default: return 0;
  }
}
int32_t IterMove(UCharIterator* it, int32_t delta, UCharIteratorOrigin origin) {
  int64_t position = static_cast<int64_t>(IterGetIndex(it, origin)) + delta;
  it->index = static_cast<int32_t>(std::clamp<int64_t>(position, 0, it->length));
  return it->index;
}
UBool IterHasNext(UCharIterator* it) { return it->index < it->length; }
UBool IterHasPrevious(UCharIterator* it) { return it->index > 0; }
UChar32 IterAt(UCharIterator* it, int32_t i) {
  return kFold[static_cast<const unsigned char*>(it->context)[i]];
}
UChar32 IterCurrent(UCharIterator* it) {
  return it->index < it->length ? IterAt(it, it->index) : U_SENTINEL;
}
UChar32 IterNext(UCharIterator* it) {
  return it->index < it->length ? IterAt(it, it->index++) : U_SENTINEL;
}
UChar32 IterPrevious(UCharIterator* it) {
  return it->index > 0 ? IterAt(it, --it->index) : U_SENTINEL;
}
uint32_t IterGetState(const UCharIterator* it) { return static_cast<uint32_t>(it->index); }
void IterSetState(UCharIterator* it, uint32_t state, UErrorCode* status) {
  if (state > static_cast<uint32_t>(it->length)) {
    *status = U_INDEX_OUTOFBOUNDS_ERROR;
  } else {
    it->index = static_cast<int32_t>(state);
  }
}

UCharIterator BytesIterator(std::string_view bytes) {
  UCharIterator it = {};
  it.context = bytes.data();
  it.length = it.limit = static_cast<int32_t>(bytes.size());
  it.getIndex = IterGetIndex;
  it.move = IterMove;
  it.hasNext = IterHasNext;
  it.hasPrevious = IterHasPrevious;
  it.current = IterCurrent;
  it.next = IterNext;
  it.previous = IterPrevious;
  it.getState = IterGetState;
  it.setState = IterSetState;
  return it;
}

// Strings up to this size are decoded into buffers on the stack.
constexpr size_t kShortText = 256;

}  // namespace

int TextCollator::Compare(std::string_view a, std::string_view b) const {
  if (a.size() <= kShortText && b.size() <= kShortText) {  // Nearly every call.
    char16_t left[kShortText], right[kShortText];
    for (size_t i = 0; i < a.size(); ++i) left[i] = kFold[static_cast<unsigned char>(a[i])];
    for (size_t i = 0; i < b.size(); ++i) right[i] = kFold[static_cast<unsigned char>(b[i])];
    return static_cast<int>(ucol_strcoll(Collator(handle_), reinterpret_cast<const UChar*>(left),
                                         static_cast<int32_t>(a.size()),
                                         reinterpret_cast<const UChar*>(right),
                                         static_cast<int32_t>(b.size())));
  }
  UCharIterator left = BytesIterator(a), right = BytesIterator(b);
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult result = ucol_strcollIter(Collator(handle_), &left, &right, &status);
  CheckStatus(status);
  return static_cast<int>(result);
}

bool TextCollator::HasSortKeys() const { return true; }

void TextCollator::AppendSortKey(std::string_view text, std::string& out) const {
  static thread_local std::vector<char16_t> decoded;
  Decode(text, decoded);
  const UChar* source = reinterpret_cast<const UChar*>(decoded.data());
  int32_t length = static_cast<int32_t>(decoded.size());
  size_t start = out.size();
  out.resize(start + 4 * decoded.size() + 16);  // Enough for most keys.
  for (;;) {
    int32_t capacity = static_cast<int32_t>(out.size() - start);
    int32_t needed = ucol_getSortKey(Collator(handle_), source, length,
                                     reinterpret_cast<uint8_t*>(out.data() + start), capacity);
    if (needed == 0) throw std::bad_alloc();
    if (needed <= capacity) {
      out.resize(start + static_cast<size_t>(needed) - 1);  // Without its final 0.
      return;
    }
    out.resize(start + static_cast<size_t>(needed));
  }
}

// The equality form is the case folding: collated at identical strength
// after folding, two strings are equal exactly when their foldings are the
// same bytes, since code page 1252 has no combining marks and so no two
// different folded strings are canonically equivalent.
std::string_view TextCollator::EqualityForm(std::string_view text, std::string& scratch) const {
  size_t i = 0;
  while (i < text.size() &&
         kFoldBytes[static_cast<unsigned char>(text[i])] == static_cast<unsigned char>(text[i])) {
    ++i;
  }
  if (i == text.size()) return text;  // No upper-case letter: its own form.
  scratch.assign(text);
  for (char& c : scratch) c = static_cast<char>(kFoldBytes[static_cast<unsigned char>(c)]);
  return scratch;
}

}  // namespace wortreg

// TextOrder: how the ordered lists compare their strings.
#ifndef WORTREG_COLLATION_TEXT_ORDER_H_
#define WORTREG_COLLATION_TEXT_ORDER_H_

#include <functional>
#include <string_view>

namespace wortreg {

// Compares two strings: negative, zero or positive.
using TextOrder = std::function<int(std::string_view, std::string_view)>;

}  // namespace wortreg

#endif  // WORTREG_COLLATION_TEXT_ORDER_H_

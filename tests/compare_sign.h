// The sign of a three-way comparison (-1, 0 or 1), so that tests can hold
// comparisons that return any negative or positive number to a table.
#ifndef WORTREG_TESTS_COMPARE_SIGN_H_
#define WORTREG_TESTS_COMPARE_SIGN_H_

namespace wortreg::testing {

inline int Sign(int x) { return (x > 0) - (x < 0); }

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_COMPARE_SIGN_H_

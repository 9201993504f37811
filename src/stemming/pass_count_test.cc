#include "stemming/pass_count.h"

#include <gtest/gtest.h>

namespace wortreg {
namespace {

TEST(PassCountTest, CountsBeyondSixtyFourBits) {
  PassCount count;
  EXPECT_EQ(count.Decimal(), "0");
  EXPECT_TRUE(count.IsZero());
  count += UINT64_MAX;
  EXPECT_EQ(count.Decimal(), "18446744073709551615");
  count += 1;
  EXPECT_EQ(count.Decimal(), "18446744073709551616");
  // Doubled 70 times: 2^70, then 2^100 by a sum with itself.
  PassCount power(1);
  for (int i = 0; i < 70; ++i) power += PassCount(power);
  EXPECT_EQ(power.Decimal(), "1180591620717411303424");
  for (int i = 70; i < 100; ++i) power += PassCount(power);
  EXPECT_EQ(power.Decimal(), "1267650600228229401496703205376");
  PassCount nines(999'999'999);
  nines += PassCount(1);
  EXPECT_EQ(nines.Decimal(), "1000000000");
  EXPECT_EQ(PassCount(5) += PassCount(7), PassCount(12));
}

}  // namespace
}  // namespace wortreg

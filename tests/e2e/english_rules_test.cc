// The English rule set shipped in rules/, end to end on a short passage.
#include <filesystem>
#include <set>
#include <sstream>

#include "e2e/e2e_fixture.h"

namespace wortreg::testing {
namespace {

class EnglishRulesTest : public E2eTest {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(Path("rules"));
    std::filesystem::copy(WORTREG_SOURCE_DIR "/rules", Path("rules"));
  }

  std::set<std::string> Stems(const std::string& text) {
    std::istringstream lines(IndexOf(text));
    std::set<std::string> stems;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.ends_with('\r')) << line;
      line.pop_back();
      EXPECT_FALSE(line.empty());
      stems.insert(line);
    }
    return stems;
  }
};

// Strippings that take more than a thousand passes are no endless ones:
// one apostrophe or one "ness" goes a pass.
TEST_F(EnglishRulesTest, WordsThatNeedThousandsOfPassesAreIndexed) {
  std::string text = "cat" + std::string(1001, '\'') + " hope";
  for (int i = 0; i < 1001; ++i) text += "ness";
  EXPECT_EQ(Stems(text + " plain"), (std::set<std::string>{"cat", "hope", "plain"}));
}

TEST_F(EnglishRulesTest, FamiliesOfAPassageShareOneStem) {
  const std::string passage =
      "The engineers connected the new station to the network, and the connection held. "
      "Connecting towns was their happiness; they happily kept connecting them, and the "
      "connections made everyone happy. Hoping for rain, the farmers hoped and stopped "
      "their plans, while the boys' ponies kept running. The nation's organizers organized "
      "the judging, judged the judges, and created what the judge creates. Wolves took "
      "halves of the calves. She focuses on the largest and biggest chairmen, travelled "
      "wider, and installs what the puzzled chairman puzzles over. Connect!";
  std::set<std::string> stems = Stems(passage);
  struct Family {
    std::string stem;
    std::vector<std::string> forms;
  } families[] = {
      {"connect", {"connected", "connecting", "connection", "connections"}},
      {"happy", {"happiness", "happily"}},
      {"hope", {"hoping", "hoped"}},
      {"stop", {"stopped"}},
      {"run", {"running"}},
      {"pony", {"ponies"}},
      {"wolf", {"wolves"}},
      {"half", {"halves"}},
      {"calf", {"calves"}},
      {"boy", {"boys'"}},
      {"nation", {"nation's"}},
      {"organize", {"organizers", "organized"}},
      {"judge", {"judging", "judged", "judges"}},
      {"creat", {"created", "creates"}},
      {"focus", {"focuses"}},
      {"large", {"largest"}},
      {"big", {"biggest"}},
      {"wide", {"wider"}},
      {"chairman", {"chairmen"}},
      {"travel", {"travelled"}},
      {"install", {"installs"}},
      {"puzzle", {"puzzled", "puzzles"}},
  };
  for (const Family& family : families) {
    EXPECT_TRUE(stems.contains(family.stem)) << family.stem;
    for (const std::string& form : family.forms) EXPECT_FALSE(stems.contains(form)) << form;
  }
  for (const char* stop_word : {"the", "and", "their", "they", "was", "as", "for", "while"}) {
    EXPECT_FALSE(stems.contains(stop_word)) << stop_word;
  }
}

// Words of different families keep stems of their own, and no word is cut
// to a shorter word it is not: each word of the text is its own stem.
TEST_F(EnglishRulesTest, WordsOfOtherFamiliesStayApart) {
  const std::set<std::string> words = {"organ", "organize", "general", "generous", "ration",
                                       "rational", "animal", "ear", "early", "inter", "interest",
                                       "heed", "impede", "malinger", "hop", "hope", "finger"};
  std::string text;
  for (const std::string& word : words) text += word + " ";
  EXPECT_EQ(Stems(text), words);
}

}  // namespace
}  // namespace wortreg::testing

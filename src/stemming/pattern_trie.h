// PatternTrie: the patterns of one rule, merged where they begin alike, so
// that a word is tested against all of them in one walk. Rules with
// thousands of patterns share a few first bytes among all of them; tried
// one after another, a word pays for every pattern of its first byte.
#ifndef WORTREG_STEMMING_PATTERN_TRIE_H_
#define WORTREG_STEMMING_PATTERN_TRIE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wortreg {

class PatternTrie {
 public:
  PatternTrie() = default;
  explicit PatternTrie(const std::vector<std::string>& patterns);

  // Whether one of the patterns accepts the bytes at the end of `stem`
  // (the word without the rule's ending), as PatternMatches tells it: each
  // pattern byte m, from 1, accepts stem byte size - m (PatternByteAccepts),
  // and a pattern longer than the stem, or empty, accepts nothing.
  bool AcceptsEnd(std::string_view stem) const;

 private:
  struct Node {
    uint32_t first_edge = 0;  // Its edges are edges_[first_edge, first_edge + edge_count).
    uint32_t edge_count = 0;
    bool ends = false;        // A pattern ends here.
  };
  struct Edge {
    char pattern_byte;
    uint32_t child;
  };
  bool Accepts(uint32_t node, const char* stem, size_t left) const;

  std::vector<Node> nodes_;  // The root first.
  std::vector<Edge> edges_;  // A node's edges side by side.
};

}  // namespace wortreg

#endif  // WORTREG_STEMMING_PATTERN_TRIE_H_

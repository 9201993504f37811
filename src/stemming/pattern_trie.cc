#include "stemming/pattern_trie.h"

#include <algorithm>
#include <string_view>

#include "stemming/strip_suffix.h"

namespace wortreg {

// The patterns are sorted, so that those of a node, the ones that begin
// with its path, lie side by side, and so do those of each of its
// children. Nodes are made breadth first, so that a node's edges lie side
// by side: one pass over the patterns' bytes a level.
PatternTrie::PatternTrie(const std::vector<std::string>& patterns) {
  std::vector<std::string_view> sorted;
  sorted.reserve(patterns.size());
  for (const std::string& pattern : patterns) {
    if (!pattern.empty()) sorted.emplace_back(pattern);  // An empty one accepts nothing.
  }
  std::sort(sorted.begin(), sorted.end());
  // Node i stands for the patterns sorted[from, to) at the depth of its path.
  struct Span {
    size_t from, to, depth;
  };
  std::vector<Span> spans{{0, sorted.size(), 0}};
  nodes_.emplace_back();
  for (size_t i = 0; i < spans.size(); ++i) {
    auto [from, to, depth] = spans[i];
    // Patterns that end here sort before those that go on.
    while (from < to && sorted[from].size() == depth) {
      nodes_[i].ends = true;
      ++from;
    }
    nodes_[i].first_edge = static_cast<uint32_t>(edges_.size());
    while (from < to) {
      char byte = sorted[from][depth];
      size_t end = from + 1;
      while (end < to && sorted[end][depth] == byte) ++end;
      edges_.push_back({byte, static_cast<uint32_t>(spans.size())});
      spans.push_back({from, end, depth + 1});
      nodes_.emplace_back();
      from = end;
    }
    nodes_[i].edge_count = static_cast<uint32_t>(edges_.size()) - nodes_[i].first_edge;
  }
}

bool PatternTrie::AcceptsEnd(std::string_view stem) const {
  return !nodes_.empty() && Accepts(0, stem.data() + stem.size(), stem.size());
}

// Whether a pattern through `node` accepts the bytes in front of `end`,
// of which `left` belong to the stem.
bool PatternTrie::Accepts(uint32_t node, const char* end, size_t left) const {
  const Node& at = nodes_[node];
  if (at.ends) return true;
  if (left == 0) return false;
  char byte = end[-1];
  for (uint32_t e = at.first_edge; e < at.first_edge + at.edge_count; ++e) {
    if (PatternByteAccepts(edges_[e].pattern_byte, byte) && Accepts(edges_[e].child, end - 1, left - 1)) {
      return true;
    }
  }
  return false;
}

}  // namespace wortreg

#include "stemming/pattern_trie.h"

#include <map>
#include <memory>

#include "stemming/strip_suffix.h"

namespace wortreg {
namespace {

// The trie as it is built: children by pattern byte.
struct Building {
  bool ends = false;
  std::map<char, std::unique_ptr<Building>> children;
};

}  // namespace

PatternTrie::PatternTrie(const std::vector<std::string>& patterns) {
  Building root;
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) continue;  // Accepts nothing.
    Building* node = &root;
    for (char c : pattern) {
      std::unique_ptr<Building>& child = node->children[c];
      if (child == nullptr) child = std::make_unique<Building>();
      node = child.get();
    }
    node->ends = true;
  }
  // Breadth first, so that a node's edges lie side by side.
  std::vector<const Building*> order{&root};
  nodes_.emplace_back();
  for (size_t i = 0; i < order.size(); ++i) {
    const Building& built = *order[i];
    nodes_[i].ends = built.ends;
    nodes_[i].first_edge = static_cast<uint32_t>(edges_.size());
    nodes_[i].edge_count = static_cast<uint32_t>(built.children.size());
    for (const auto& [pattern_byte, child] : built.children) {
      edges_.push_back({pattern_byte, static_cast<uint32_t>(order.size())});
      order.push_back(child.get());
      nodes_.emplace_back();
    }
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

/*
 * Backs tests with scratch directories and byte-exact file access. A TempDir holds only its path,
 * which its destructor uses to delete the tree. Setup failures surface as exceptions.
 */
#include "test_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace wortreg::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 rng(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = fs::temp_directory_path() / ("wortreg-test-" + std::to_string(rng() % 1000000000));
    // False means the name is already taken, so another number is tried; other errors throw.
    if (fs::create_directory(path)) {
      // Forward slashes on every platform match the "/" that operator/ appends.
      path_ = path.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::List() const { return ListDirectory(path_); }

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // Links are not followed, so a dangling link exists.
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

std::string DistinctWords(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string word = "w";
    // Base-26 digits, lowest first: 26 gives "wab". The last digit is never 'a', so no two numbers
    // share a word.
    for (int n = i; n > 0; n /= 26) word += static_cast<char>('a' + n % 26);
    text += word + " ";
  }
  return text;
}

}  // namespace wortreg::testing

// Temporary directories and whole-file reads and writes for tests.
#ifndef WORTREG_TESTS_TEST_FILES_H_
#define WORTREG_TESTS_TEST_FILES_H_

#include <string>
#include <vector>

namespace wortreg::testing {

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names in the directory, sorted; "." and ".." left out.
  std::vector<std::string> List() const;

 private:
  std::string path_;
};

// The names in a directory, sorted; "." and ".." left out.
std::vector<std::string> ListDirectory(const std::string& path);

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// A text of `count` distinct words ("w", "wb", "wc", ...), each followed by
// a blank: an index of about as many lines.
std::string DistinctWords(int count);

}  // namespace wortreg::testing

#endif  // WORTREG_TESTS_TEST_FILES_H_

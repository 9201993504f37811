// wortreg-rules: the workbench for the authors of rule sets. Each command
// works on one rule directory (rules/ below the current directory, or the
// one -r names) and loads it with the program's own code.
#ifndef WORTREG_WORKBENCH_WORKBENCH_H_
#define WORTREG_WORKBENCH_WORKBENCH_H_

#include <string>
#include <vector>

#include "collation/text_collator.h"
#include "stemming/rule_set.h"
#include "support/failures.h"

namespace wortreg::workbench {

// Exit codes. check: 0 every word's stripping ends and nothing else was
// found, 1 it ends and parts of the set do nothing, 2 a word's stripping is
// endless, 3 undecided. Every command: 4 the rule set does not load, 1 any
// other failure (a table that does not read, a file that cannot be
// written), 64 a command line that is not understood.
constexpr int kEnds = 0;
constexpr int kFindings = 1;
constexpr int kFailed = 1;
constexpr int kEndless = 2;
constexpr int kUndecided = 3;
constexpr int kNoRuleSet = 4;
constexpr int kUsage = 64;

// What the command writes to standard output: program text in code page
// 1252 (shown as UTF-8 where the terminal shows UTF-8), and data as it is.
// It goes out as it comes, a block at a time, so that a long trace is
// read while it is made and is never held whole.
class Output {
 public:
  void Line(const std::string& cp1252);
  // A line of program text around the user's bytes (a failure's message).
  void Line(const Exception& failure);
  void Data(const std::string& bytes);
  // Writes what is left; false when standard output could not take all.
  bool Flush();

 private:
  static constexpr size_t kBlock = 64 * 1024;
  void Written();
  std::string text_;
  bool failed_ = false;
};

// The whole content of a file; raises EFOpenError as the rule files do.
std::string ReadWholeFile(const std::string& name);

// Loads the rule set of `dir` as the program does; on failure writes the
// program's message and returns false (exit code kNoRuleSet).
bool LoadForCommand(const std::string& dir, const TextCollator& collator, RuleSet& rules,
                    Output& out);

// The commands: arguments behind the command's name; the exit code.
int TableCommand(const std::string& dir, Output& out);
int BuildCommand(const std::string& dir, const std::string& table_file, Output& out);
int TraceCommand(const std::string& dir, const std::vector<std::string>& words, Output& out);
int CheckCommand(const std::string& dir, Output& out);
int StatsCommand(const std::string& dir, const std::string& text_file, Output& out);

// score GROUPS [--worst N] [--stems FILE]
struct ScoreOptions {
  std::string groups_file;
  size_t worst = 0;
  std::string stems_file;  // stems given by another stemmer; "" for the rules'
};
// Reads the arguments behind "score"; false where they are not understood.
bool ScoreArguments(const std::vector<std::string>& arguments, ScoreOptions* options);
int ScoreCommand(const std::string& dir, const ScoreOptions& options, Output& out);

// The whole program on its arguments (argv[0] its name); the exit code.
int RunWorkbench(int argc, char** argv);

}  // namespace wortreg::workbench

#endif  // WORTREG_WORKBENCH_WORKBENCH_H_

/*
 * Runs one workbench command and turns its outcome into the process's exit code. RunWorkbench owns
 * the Output and hands it to RunCommand, which picks the rule directory and passes both to the
 * command. Text gathers in the Output and leaves in blocks as it grows, so the last part reaches
 * standard output only through the Flush at the end. A failed write is remembered until then
 * instead of stopping the command.
 */
#include "workbench/workbench.h"

#include <exception>

#include "platform/platform.h"
#include "support/code_page.h"
#include "support/messages.h"
#include "support/failures.h"

namespace wortreg::workbench {
namespace {

int Usage(Output& out) {
  out.Line(std::string(MessageText(MessageId::kWorkbenchUsage)));
  return kUsage;
}

}  // namespace

void Output::Line(const std::string& cp1252) {
  text_ += platform::ConsoleOutputIsUtf8() ? Cp1252ToUtf8(cp1252) : cp1252;
  text_ += '\n';
  Written();
}

void Output::Data(const std::string& bytes) {
  text_ += bytes;
  Written();
}

void Output::Written() {
  if (text_.size() < kBlock) return;
  // The text is dropped even when the write fails, so the buffer stays bounded; failed_ is never
  // reset and carries the failure to Flush.
  failed_ |= platform::WriteStandardOutput(text_) != 0;
  text_.clear();
}

void Output::Line(const Exception& failure) {
  const std::string& message = failure.Message();
  // Bytes from UserBegin up to UserEnd go out unconverted; with 5 and 8, bytes 5 to 7 stay as they
  // are and only the text around them becomes UTF-8.
  std::string own_before = message.substr(0, failure.UserBegin());
  std::string own_after = message.substr(failure.UserEnd());
  bool utf8 = platform::ConsoleOutputIsUtf8();
  text_ += utf8 ? Cp1252ToUtf8(own_before) : own_before;
  text_ += message.substr(failure.UserBegin(), failure.UserEnd() - failure.UserBegin());
  text_ += utf8 ? Cp1252ToUtf8(own_after) : own_after;
  text_ += '\n';
  Written();
}

bool LoadForCommand(const std::string& dir, const TextCollator& collator, RuleSet& rules,
                    Output& out) {
  try {
    LoadRuleSet(rules, collator, dir);
    return true;
  } catch (const Exception& failure) {
    out.Line(failure);
    return false;
  }
}

std::string ReadWholeFile(const std::string& name) {
  platform::FileHandle file;
  if (platform::OpenForReading(name, &file) != 0) {
    Raise<EFOpenError>(MessageId::kCannotOpen, name);
  }
  std::string content;
  size_t got = 0;
  int error = 0;
  for (;;) {
    // Keeps 64 KiB free behind what was read. A file of 70000 bytes read in full blocks takes got
    // to 65536, then 70000; the read of nothing ends the loop at size 135536, which the last
    // resize cuts to 70000.
    content.resize(got + 65536);
    size_t n = 0;
    error = platform::ReadBytes(file, content.data() + got, 65536, &n);
    if (error != 0 || n == 0) break;
    got += n;
  }
  // Closed before the error is raised, so a failed read leaves no open handle.
  platform::CloseFile(file);
  if (error != 0) Raise<EFOpenError>(MessageId::kCannotRead, name);
  content.resize(got);
  return content;
}

bool Output::Flush() {
  failed_ |= platform::WriteStandardOutput(text_) != 0;
  text_.clear();
  return !failed_;
}

namespace {

int RunCommand(const std::vector<std::string>& arguments, Output& out) {
  std::string dir = "rules";
  size_t next = 0;
  // A lone "-r" without a directory is taken as a command name and ends in the usage text.
  if (next + 1 < arguments.size() && arguments[next] == "-r") {
    dir = arguments[next + 1];
    next += 2;
  }
  int code;
  ScoreOptions score;
  if (next == arguments.size()) {
    code = Usage(out);
  } else {
    const std::string& command = arguments[next];
    std::vector<std::string> rest(arguments.begin() + next + 1, arguments.end());
    if (command == "table" && rest.empty()) {
      code = TableCommand(dir, out);
    } else if (command == "build" && rest.size() == 1) {
      code = BuildCommand(dir, rest[0], out);
    } else if (command == "trace" && !rest.empty()) {
      code = TraceCommand(dir, rest, out);
    } else if (command == "check" && rest.empty()) {
      code = CheckCommand(dir, out);
    } else if (command == "stats" && rest.size() == 1) {
      code = StatsCommand(dir, rest[0], out);
    } else if (command == "score" && ScoreArguments(rest, &score)) {
      code = ScoreCommand(dir, score, out);
    } else {
      code = Usage(out);
    }
  }
  return code;
}

// Exhausted memory ends any command as its other failures do: what the
// command wrote before goes out, then the report, which needs no memory.
int OutOfMemory(Output& out) {
  out.Flush();
  platform::WriteStandardOutput(MessageText(MessageId::kOutOfMemory));
  platform::WriteStandardOutput("\n");
  return kFailed;
}

}  // namespace

int RunWorkbench(int argc, char** argv) {
  // Declared outside the try block so that the handler can still write what the command had
  // buffered.
  Output out;
  int code;
  try {
    code = RunCommand(std::vector<std::string>(argv + 1, argv + argc), out);
  } catch (...) {
    if (!IsOutOfMemory(std::current_exception())) throw;
    return OutOfMemory(out);
  }
  // Lost output outranks the command's own verdict: a check that found 2 then exits with 1.
  if (!out.Flush()) return kFailed;
  return code;
}

}  // namespace wortreg::workbench

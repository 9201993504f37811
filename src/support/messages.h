// The catalogue of the texts the program and the workbench write: every
// message, report line and help text, each once. They are written here in
// UTF-8 and handed out as code page 1252 bytes, the program's own
// character set; "{}" marks where a value goes.
#ifndef WORTREG_SUPPORT_MESSAGES_H_
#define WORTREG_SUPPORT_MESSAGES_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace wortreg {

enum class MessageId {
  // The failures of text-file operations, by Windows system error code.
  kFileNotFound,
  kInvalidFileName,
  kTooManyOpenFiles,
  kFileAccessDenied,
  kReadBeyondEnd,
  kDiskFull,
  kInvalidNumericInput,
  kIoError,
  kOutOfMemory,
  // Files.
  kCannotOpen,
  kCannotRead,
  kCannotCreate,
  kWriteFailed,
  kWriteFailedOldIndexKept,
  // The program.
  kProgramUsage,
  kEndlessStripping,
  kAfterStartupReport,
  kStartupFailure,
  kPressEnter,
  // Code pages.
  kNoValidUtf8,
  kNotInCp1252,
  // Rule tables.
  kTableLine,
  kStopWordsLine,
  kStopWordsLineTwice,
  kEmptyField,
  kBlankAtFieldEdge,
  kUnknownEscape,
  kLineEndInField,
  kRuleFieldsMissing,
  kNoRuleNumber,
  kTabInStopWord,
  kTableHeader,
  // Rule files.
  kEndingsNotReplacements,
  kEmptyPrereqFile,
  // Dead parts.
  kRuleName,
  kEmptyPattern,
  kByteInNoWord,
  kPatternNeverAccepts,
  kRuleEndingImpossible,
  kRuleNoPattern,
  kRuleShadowed,
  kRuleOnlyStopWords,
  kStopWordMatchesNoWord,
  kStopWordTwice,
  // The workbench.
  kWorkbenchUsage,
  kRule,
  kRules,
  kStopWord,
  kStopWords,
  kWordForm,
  kWordForms,
  kRuleSetCannotBeWritten,
  kBuilt,
  kChecked,
  kSearched,
  kEndsShorter,
  kEndsNoKeepingCycle,
  kEndsSearched,
  kEndsSearchedNoGrowth,
  kUndecidedMemory,
  kUndecidedProcessMemory,
  kUndecidedStopWords,
  kUndecidedLength,
  kUnusedRulesUnknown,
  kNoDeadParts,
  kTraceStopWord,
  kTracePass,
  kTraceRepeats,
  kTraceGrows,
  kTraceCycles,
  kTraceLeap,
  kTraceStem,
  kStatsCounts,
  kStatsHeader,
  // The gold standard.
  kGroupsLine,
  kGroupsWithoutPair,
  kWordInNoGroup,
  kNotAWord,
  kEmptyPart,
  kWordTwice,
  kTooFewNeutral,
  kOf,
  kScoreGroups,
  kScoreUi,
  kScoreOi,
  kScoreOil,
  kScoreSw,
  kScoreErrt,
  kScoreSplit,
  kWorstGroups,
  kWorstStems,
  kCount  // Not a message: how many there are.
};

// The text of `message` in code page 1252, its "{}" left as they are.
std::string_view MessageText(MessageId message);

// The text of `message` with `values` put in for its "{}", in order; a
// value is put in as it is, never converted.
std::string Say(MessageId message, std::initializer_list<std::string_view> values = {});

// The text of `message` cut at its "{}": one piece more than it has values.
std::vector<std::string_view> MessagePieces(MessageId message);

}  // namespace wortreg

#endif  // WORTREG_SUPPORT_MESSAGES_H_

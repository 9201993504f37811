/*
 * Keeps the German texts in one table and hands them out as code page 1252 strings: whole, cut at
 * their markers, or filled with values. Two compile-time checks tie the position of each entry to
 * its enumerator, so a lookup is a plain index without a search. The first lookup converts the
 * whole table; later ones return views into the same strings, which no longer change. Say builds
 * on MessagePieces and that on MessageText, so cutting and filling work on converted bytes. An
 * entry that cannot be converted ends the process at the first lookup, whichever message was asked
 * for.
 */
#include "support/messages.h"

#include <cstdlib>

#include "support/code_page.h"

namespace wortreg {
namespace {

// One row of the table. The position of the row alone decides which text a message gets; `message`
// is there so that InOrder can compare it with that position. `utf8` views a string literal, which
// lives as long as the program.
struct Entry {
  MessageId message;
  std::string_view utf8;
};

// Every text in UTF-8, in the order of the enumeration.
constexpr Entry kCatalogue[] = {
    // The failures of text-file operations, by Windows system error code.
    {MessageId::kFileNotFound, "Datei nicht gefunden"},
    {MessageId::kInvalidFileName, "Ungültiger Dateiname"},
    {MessageId::kTooManyOpenFiles, "Zu viele geöffnete Dateien"},
    {MessageId::kFileAccessDenied, "Dateizugriff verweigert"},
    {MessageId::kReadBeyondEnd, "Versuch hinter dem Dateiende zu lesen"},
    {MessageId::kDiskFull, "Zu wenig Speicherplatz"},
    {MessageId::kInvalidNumericInput, "Ungültige numerische Eingabe"},
    {MessageId::kIoError, "E/A-Fehler {}"},
    {MessageId::kOutOfMemory, "Zu wenig Arbeitsspeicher"},
    // Files.
    {MessageId::kCannotOpen, "Datei {} kann nicht geöffnet werden"},
    {MessageId::kCannotRead, "Datei {} kann nicht gelesen werden"},
    {MessageId::kCannotCreate, "Datei {} kann nicht erstellt werden"},
    {MessageId::kWriteFailed, "Stream-Write-Fehler"},
    {MessageId::kWriteFailedOldIndexKept, "Stream-Write-Fehler. Der alte Index steht in {}"},
    // The program.
    {MessageId::kProgramUsage, "Aufruf: wortreg text.txt ausgabe.ndx, oder über wortreg.bat"},
    {MessageId::kEndlessStripping, "Endlose Suffixersetzung bei Wort {}"},
    {MessageId::kAfterStartupReport, "Exception {} in Modul {} bei {}.\n"},
    {MessageId::kStartupFailure, "Fataler Fehler bei der Initialisierung:"},
    {MessageId::kPressEnter, "Drücken Sie die Eingabetaste, um das Programm zu beenden"},
    // Code pages.
    {MessageId::kNoValidUtf8, "kein gültiges UTF-8"},
    {MessageId::kNotInCp1252, "Zeichen {} gibt es in Codepage 1252 nicht"},
    // Rule tables.
    {MessageId::kTableLine, "Tabelle {}, Zeile {}: {}"},
    {MessageId::kStopWordsLine, "[Stoppwörter]"},
    {MessageId::kStopWordsLineTwice, "{} steht zweimal da"},
    {MessageId::kEmptyField, "leeres Feld (ein leeres Feld wird - geschrieben)"},
    {MessageId::kBlankAtFieldEdge, "Leerzeichen am Rand eines Feldes (dort \\s schreiben)"},
    {MessageId::kUnknownEscape, "unbekannte Escape-Folge nach \\"},
    {MessageId::kLineEndInField, "CR, LF oder NUL in einem Feld (Regeldateien können sie nicht halten)"},
    {MessageId::kRuleFieldsMissing, "eine Regel braucht Nummer, Endung, Ersetzung und mindestens ein Muster"},
    {MessageId::kNoRuleNumber, "die Zeile beginnt nicht mit einer Regelnummer"},
    {MessageId::kTabInStopWord, "ein Tabulator in einem Stoppwort wird \\t geschrieben"},
    {MessageId::kTableHeader,
     "# wortreg-Regeltabelle. Eine Regel je Zeile, in der Reihenfolge, in der sie\n"
     "# versucht werden: Nummer, Endung, Ersetzung, Muster ... (durch je einen\n"
     "# Tabulator getrennt). - allein ist ein leeres Feld; \\\\ Backslash, \\t Tabulator,\n"
     "# \\s Leerzeichen, \\xHH ein Byte. Muster: % Vokal, * Konsonant, ? beliebig.\n"},
    // Rule files.
    {MessageId::kEndingsNotReplacements, "Anzahl Endungen nicht gleich Anzahl Ersetzungen"},
    {MessageId::kEmptyPrereqFile, "Leere Voraussetzungsdatei"},
    // Dead parts.
    {MessageId::kRuleName, "Regel {} (Endung {})"},
    {MessageId::kEmptyPattern, "leeres Muster"},
    {MessageId::kByteInNoWord, "das Zeichen {} steht in keinem Wort"},
    {MessageId::kPatternNeverAccepts, "{}, Muster {} {}: nimmt nie an – {}"},
    {MessageId::kRuleEndingImpossible, "{}: nie angewandt – die Endung hat ein Zeichen, das weder ein Wort noch eine Ersetzung bringt"},
    {MessageId::kRuleNoPattern, "{}: nie angewandt – kein Muster kann annehmen"},
    {MessageId::kRuleShadowed, "{}: nie angewandt – jedes Wort, das sie nähme, nimmt eine frühere Regel"},
    {MessageId::kRuleOnlyStopWords, "{}: nie angewandt – jedes Wort, das sie nähme, ist ein Stoppwort"},
    {MessageId::kStopWordMatchesNoWord, "Stoppwort {}: gleicht keinem Wort"},
    {MessageId::kStopWordTwice, "Stoppwort {}: doppelt (wie {})"},
    // The workbench.
    {MessageId::kWorkbenchUsage,
     "Aufruf: wortreg-rules [-r VERZEICHNIS] BEFEHL ...\n"
     "  table            schreibt den Regelsatz als Tabelle auf die Standardausgabe\n"
     "  build TABELLE    schreibt den Regelsatz der Tabelle ins Verzeichnis\n"
     "  trace WORT ...   zeigt jeden Durchgang der Regeln über die Wörter\n"
     "  check            prüft, ob jedes Wort endet, und sucht tote Teile\n"
     "  stats TEXT       zählt, wie oft jede Regel bei den Wörtern des Textes greift\n"
     "  score GRUPPEN [--worst N] [--stems DATEI]\n"
     "                   misst die Stämme an einem Goldstandard von Wortgruppen\n"
     "Ohne -r das Verzeichnis rules unter dem aktuellen Verzeichnis."},
    {MessageId::kRule, "Regel"},
    {MessageId::kRules, "Regeln"},
    {MessageId::kStopWord, "Stoppwort"},
    {MessageId::kStopWords, "Stoppwörter"},
    {MessageId::kWordForm, "Wortform"},
    {MessageId::kWordForms, "Wortformen"},
    {MessageId::kRuleSetCannotBeWritten, "Regelsatz in {} kann nicht geschrieben werden: {}"},
    {MessageId::kBuilt, "{} und {} nach {} geschrieben"},
    {MessageId::kChecked, "Regelsatz {}: {}, {}; geprüft in {} s"},
    {MessageId::kSearched, "{} untersucht"},
    {MessageId::kEndsShorter, "Endlosigkeit: ausgeschlossen – jede Regel macht das Wort kürzer"},
    {MessageId::kEndsNoKeepingCycle, "Endlosigkeit: ausgeschlossen – keine Regel macht das Wort länger, und keine Folge von Regeln, die seine Länge halten, kehrt zu einer ihrer Regeln zurück"},
    {MessageId::kEndsSearched, "Endlosigkeit: ausgeschlossen – bei jedem Wort enden die Ersetzungen ({})"},
    {MessageId::kEndsSearchedNoGrowth, "Endlosigkeit: ausgeschlossen – bei jedem Wort enden die Ersetzungen ({}; kein Wort wird länger)"},
    {MessageId::kUndecidedMemory, "Endlosigkeit: nicht entschieden – die Suche hat ihre Speichergrenze von {} MiB erreicht ({}), ohne ein endloses Wort zu finden"},
    {MessageId::kUndecidedProcessMemory, "Endlosigkeit: nicht entschieden – der Arbeitsspeicher des Prozesses ging zu Ende ({}), ohne dass ein endloses Wort gefunden war"},
    {MessageId::kUndecidedStopWords, "Endlosigkeit: nicht entschieden – die Wörter, die eine endlose Ersetzung erreichen, waren alle Stoppwörter ({})"},
    {MessageId::kUndecidedLength, "Endlosigkeit: nicht entschieden – gesucht bis zu Wortformen von {} Bytes, {}, ohne ein endloses Wort zu finden"},
    {MessageId::kUnusedRulesUnknown, "Nie angewandte Regeln: nicht ermittelt, die Suche ist unvollständig"},
    {MessageId::kNoDeadParts, "Tote Teile: keine"},
    {MessageId::kTraceStopWord, "{}: Stoppwort, kommt nicht ins Register"},
    {MessageId::kTracePass, "  {}. Regel {}, Endung {}, Muster {}: {}"},
    {MessageId::kTraceRepeats, "  (wie vor Durchgang {}: von hier an wiederholen sich die Durchgänge)"},
    {MessageId::kTraceGrows, "  ... (das Wort wächst weiter; weitere Durchgänge nicht gezeigt)"},
    {MessageId::kTraceCycles, "  ... (das Wort kehrt erst nach mehr Durchgängen zu einer früheren Form zurück; weitere nicht gezeigt)"},
    {MessageId::kTraceLeap, "  {}.–{}. in einem Zug ({} Durchgänge): {}"},
    {MessageId::kTraceStem, "  Stamm: {}"},
    {MessageId::kStatsCounts, "{} Wörter, {} verschiedene; davon {} Stoppwörter, {} ohne Regel"},
    {MessageId::kStatsHeader, "Regel  Endung          Anwendungen  erstes Wort"},
    // The gold standard.
    {MessageId::kGroupsLine, "Gruppendatei {}, Zeile {}: {}"},
    {MessageId::kGroupsWithoutPair, "Gruppendatei {}: kein Paar von Wörtern, an dem sich etwas messen ließe"},
    {MessageId::kWordInNoGroup, "das Wort {} steht in keiner Gruppe"},
    {MessageId::kNotAWord, "{} ist nicht ein Wort"},
    {MessageId::kEmptyPart, "ein leerer Teil zwischen Kommas"},
    {MessageId::kWordTwice, "das Wort {} steht schon in Zeile {}"},
    {MessageId::kTooFewNeutral, "nach ~ stehen weniger als zwei Wörter"},
    {MessageId::kOf, "{} von {}"},
    {MessageId::kScoreGroups, "Goldstandard {}: {} Gruppen, {} Wörter ({} Stoppwörter nicht gezählt)"},
    {MessageId::kScoreUi, "UI    {}  getrennt: {} Paaren einer Gruppe"},
    {MessageId::kScoreOi, "OI    {}  vereint: {} Paaren verschiedener Gruppen"},
    {MessageId::kScoreOil, "OIL   {}  falsch vereint: {} Paaren eines Stamms"},
    {MessageId::kScoreSw, "SW    {}  OI/UI"},
    {MessageId::kScoreErrt, "ERRT  {}  gegen das Abschneiden nach 1 bis {} Bytes"},
    {MessageId::kScoreSplit, "Wort und Flexionsform getrennt: {} % ({} Paaren)"},
    {MessageId::kWorstGroups, "Die Gruppen mit den meisten getrennten Paaren (Paare, Stamm: Wörter):"},
    {MessageId::kWorstStems, "Die Stämme mit den meisten falsch vereinten Paaren (Paare, Stamm: Wörter je Gruppe):"},
};
// InOrder looks just at the rows that are there, so a row missing at the end would pass it; this
// check catches that case. kCount stands last in the enumeration, so its value is the number of
// messages before it. A new message needs both an enumerator before kCount and a row at the same
// place in the table.
static_assert(std::size(kCatalogue) == static_cast<size_t>(MessageId::kCount));

// Compares the enumerator of each row with its index and is evaluated at compile time by the
// assertion below. Were the row of kInvalidFileName left out, index 1 would hold
// kTooManyOpenFiles, whose value is 2, and the build would stop.
constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(kCatalogue); ++i) {
    if (kCatalogue[i].message != static_cast<MessageId>(i)) return false;
  }
  return true;
}
static_assert(InOrder(), "the catalogue lists the messages in the order of the enumeration");

// The texts in code page 1252, made on first use. Every text of the
// catalogue has one: a unit test holds it to that.
const std::vector<std::string>& Texts() {
  // The initialiser runs once, even when several threads make the first call together: the others
  // wait until it is done. The vector is const from then on, so views into its strings stay valid
  // until static objects are destroyed at exit.
  static const std::vector<std::string> texts = [] {
    // Made at full size from the start, so that each conversion writes into its own slot and index
    // i means the same message here as in the catalogue.
    std::vector<std::string> made(std::size(kCatalogue));
    for (size_t i = 0; i < made.size(); ++i) {
      // The texts are fixed when the program is built, so a failure here is a mistake in the
      // catalogue, which no caller could handle. The process stops instead of going on with a
      // missing text.
      if (!Utf8ToCp1252(kCatalogue[i].utf8, &made[i])) std::abort();
    }
    return made;
  }();
  return texts;
}

}  // namespace

// The enumerator is the index, and its range is not checked: `message` must be below kCount, since
// kCount itself would already read past the end.
std::string_view MessageText(MessageId message) { return Texts()[static_cast<size_t>(message)]; }

// The pieces are views into the converted text, so no characters are copied. A marker at the start
// or end of a text gives an empty piece: "{} von {}" becomes "", " von " and "". A text without
// markers comes back as a single piece, so the result is never empty.
std::vector<std::string_view> MessagePieces(MessageId message) {
  std::string_view text = MessageText(message);
  std::vector<std::string_view> pieces;
  // The condition sets `at`, and the step uses it again to drop the piece together with the two
  // bytes of its marker. In "Datei {} kann nicht gelesen werden" the marker is found at 6, "Datei
  // " is pushed and 8 bytes go; the next search finds nothing and ends the loop.
  for (size_t at; (at = text.find("{}")) != std::string_view::npos; text.remove_prefix(at + 2)) {
    pieces.push_back(text.substr(0, at));
  }
  // The rest after the last marker is pushed even when it is empty. Say puts a value before each
  // piece but the first, so without this one the last value would be lost.
  pieces.push_back(text);
  return pieces;
}

// The text is cut before any value goes in, so a "{}" inside a value is not taken for a marker.
// Values must already be in code page 1252 to match the text around them. The result is a string
// of its own and does not depend on the views passed in.
std::string Say(MessageId message, std::initializer_list<std::string_view> values) {
  std::vector<std::string_view> pieces = MessagePieces(message);
  std::string said(pieces[0]);
  const std::string_view* value = values.begin();
  for (size_t i = 1; i < pieces.size(); ++i) {
    // When the values run out, the remaining gaps close up: kBuilt with just "a" and "b" gives "a
    // und b nach  geschrieben". Values beyond the last marker are ignored, because the loop counts
    // pieces and not values.
    if (value != values.end()) said += *value++;
    said += pieces[i];
  }
  return said;
}

}  // namespace wortreg

#include "support/io_messages.h"

namespace wortreg {

std::string IoFailureMessage(int code) {
  switch (code) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Ung\xFC" "ltiger Dateiname";
    case 4: return "Zu viele ge\xF6" "ffnete Dateien";
    case 5: return "Dateizugriff verweigert";
    case 100: return "Versuch hinter dem Dateiende zu lesen";
    case 101: return "Zu wenig Speicherplatz";
    case 106: return "Ung\xFC" "ltige numerische Eingabe";
    default: return "E/A-Fehler " + std::to_string(code);
  }
}

}  // namespace wortreg

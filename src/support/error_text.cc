#include "support/error_text.h"

#include <algorithm>
#include <iterator>

#include "driver/numbers.h"

namespace fc {
namespace {

struct CodeText {
  int16_t code;
  const char* text;
};

// Sorted by code. The critical device errors 150-161 borrow the DOS texts
// (see DeviceErrorAlias) apart from 155, which has its own; so has 162.
constexpr CodeText kTexts[] = {
    {1, "Ung\x81ltiger DOS Funktionscode"},
    {2, "Datei nicht gefunden"},
    {3, "Pfad nicht gefunden"},
    {4, "Zu viele Dateien ge\x94" "ffnet"},
    {5, "Dateizugriff verweigert"},
    {6, "Ung\x81ltiges Datei-Handle"},
    {7, "Speicherkontrollblock zerst\x94rt"},
    {8, "Speicherplatz reicht nicht aus"},
    {9, "Ung\x81ltige Segmentadresse"},
    {10, "Ung\x81ltiges Umgebung"},
    {11, "Ung\x81ltiges Format"},
    {12, "Ung\x81ltiger Dateizugriffs-Code"},
    {13, "Ung\x81ltige Daten"},
    {14, "RESERVED BY DOS"},
    {15, "Unzul\x84ssige Laufwerksnummer"},
    {16, "Aktuelles Verzeichnis kann nicht gel\x94scht werden"},
    {17, "RENAME kann nicht kopieren"},
    {18, "Keine weiteren Dateien"},
    {19, "Diskette ist schreibgesch\x81tzt"},
    {20, "Fehlerhafte Disketteneinheit"},
    {21, "Laufwerk nicht bereit"},
    {22, "Ung\x81ltiges Disketten-Kommando"},
    {23, "CRC (Pr\x81" "fsummen-) Fehler in Daten"},
    {24, "Falsche L\x84ngenangabe"},
    {25, "Platten-Positionierungsfehler"},
    {26, "Kein MS-DOS Format"},
    {27, "Sektor nicht gefunden"},
    {28, "Papiermangel im Drucker"},
    {29, "Schreibfehler auf Einheit"},
    {30, "Lesefehler von Einheit"},
    {31, "Allgemeiner Fehler"},
    {32, "Sharing-Verletzung"},
    {33, "Lock-Verletzung"},
    {34, "Falsche Diskette"},
    {35, "Zugriff auf FCB nicht m\x94glich"},
    {80, "Datei existiert bereits"},
    {82, "Task nicht durchf\x81hrbar"},
    {83, "Fehler in der Fehlerbehandlung"},
    {100, "Platten-Lesefehler (EOF \x81" "berschritten)"},
    {101, "Platten-Schreibfehler (Disk voll)"},
    {102, "Dateivariable nicht zugeordnet"},
    {103, "Datei nicht ge\x94" "ffnet"},
    {104, "Datei nicht zum Lesen ge\x94" "ffnet"},
    {105, "Datei nicht zum Schreiben ge\x94" "ffnet"},
    {106, "Ung\x81ltiges numerisches Format"},
    {155, "Ung\x81ltiger Disk-Parameterblock"},
    {162, "Hardware-Fehler"},
    {200, "Division durch Null"},
    {201, "Bereichs\x81" "berschreitung"},
    {202, "Stack-\x9A" "berlauf"},
    {203, "Heap-\x9A" "berlauf"},
    {204, "Ung\x81ltige Zeiger-Operation"},
    {205, "Flie\xE1komma-\x9A" "berlauf"},
    {206, "Flie\xE1komma-Unterlauf"},
    {207, "Flie\xE1komma-Fehler"},
    {208, "Overlay Manager nicht installiert"},
    {209, "Overlay Lesefehler"},
    {210, "Objekt nicht initialisiert"},
    {211, "Abstrakte Methode aufgerufen"},
    {212, "Fehler bei Stream registration"},
    {213, "Collection Index Fehler"},
    {214, "Collection \x9A" "berlauf"},
};

// Critical device error 150 + k is DOS error 19 + k, except that 153
// (unknown command) is told as DOS error 1.
int16_t DeviceErrorAlias(int16_t code) {
  if (code == 153) return 1;
  return static_cast<int16_t>(code - 150 + 19);
}

const char* OwnText(int16_t code) {
  auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), code,
                             [](const CodeText& entry, int16_t c) { return entry.code < c; });
  return it != std::end(kTexts) && it->code == code ? it->text : nullptr;
}

}  // namespace

Text ErrorText(int16_t code) {
  if (code >= 150 && code <= 161 && code != 155) code = DeviceErrorAlias(code);
  if (const char* text = OwnText(code)) return text;
  return "Undefinierter Laufzeit-Fehler " + PaddedNumber(code, 0);
}

}  // namespace fc

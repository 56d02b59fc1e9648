#include "support/error_text.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

struct ErrorCase {
  int16_t code;
  const char* text;
};

TEST(ErrorText, GivesEachCodeItsGermanText) {
  const ErrorCase cases[] = {
      {1, "Ung\x81ltiger DOS Funktionscode"},
      {2, "Datei nicht gefunden"},
      {4, "Zu viele Dateien ge\x94" "ffnet"},
      {5, "Dateizugriff verweigert"},
      {10, "Ung\x81ltiges Umgebung"},
      {16, "Aktuelles Verzeichnis kann nicht gel\x94scht werden"},
      {23, "CRC (Pr\x81" "fsummen-) Fehler in Daten"},
      {35, "Zugriff auf FCB nicht m\x94glich"},
      {80, "Datei existiert bereits"},
      {83, "Fehler in der Fehlerbehandlung"},
      {100, "Platten-Lesefehler (EOF \x81" "berschritten)"},
      {101, "Platten-Schreibfehler (Disk voll)"},
      {106, "Ung\x81ltiges numerisches Format"},
      {203, "Heap-\x9A" "berlauf"},
      {205, "Flie\xE1komma-\x9A" "berlauf"},
      {214, "Collection \x9A" "berlauf"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << c.code;
}

TEST(ErrorText, DeviceErrorsBorrowTheDosTextsWithThreeExceptions) {
  for (int16_t k = 0; k <= 11; ++k) {
    int16_t code = static_cast<int16_t>(150 + k);
    if (code == 153 || code == 155) continue;
    EXPECT_EQ(ErrorText(code), ErrorText(static_cast<int16_t>(19 + k))) << code;
  }
  EXPECT_EQ(ErrorText(150), "Diskette ist schreibgesch\x81tzt");
  EXPECT_EQ(ErrorText(153), "Ung\x81ltiger DOS Funktionscode");  // code 1's, not 22's
  EXPECT_EQ(ErrorText(155), "Ung\x81ltiger Disk-Parameterblock");
  EXPECT_EQ(ErrorText(162), "Hardware-Fehler");
}

TEST(ErrorText, CodesWithoutATextGiveTheUndefinedTextAndTheNumber) {
  for (int16_t code : {0, 36, 79, 81, 84, 99, 107, 149, 163, 199, 215, 32767})
    EXPECT_EQ(ErrorText(code), "Undefinierter Laufzeit-Fehler " + std::to_string(code)) << code;
  EXPECT_EQ(ErrorText(-1), "Undefinierter Laufzeit-Fehler -1");
  EXPECT_EQ(ErrorText(-32768), "Undefinierter Laufzeit-Fehler -32768");
}

TEST(ErrorText, NoTextIsLongerThan48Characters) {
  size_t longest = 0;
  for (int code = 1; code <= 214; ++code) {
    Text text = ErrorText(static_cast<int16_t>(code));
    if (text.starts_with("Undefinierter")) continue;
    longest = std::max(longest, text.size());
  }
  EXPECT_EQ(longest, 48u);
}

}  // namespace
}  // namespace fc

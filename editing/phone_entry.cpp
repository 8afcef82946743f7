#include "editing/phone_entry.h"

#include <string>

#include "editing/entry_card.h"
#include "screen/key_codes.h"
#include "shell/prompts.h"

namespace telvora {
namespace {

constexpr int kQuestionColumn = 20, kQuestionRow = 12;
constexpr int kQuestionForeground = 0, kQuestionBackground = 2;
constexpr int kTemplateColumn = 20, kTemplateRow = 14;
constexpr const char* kPhoneTemplate = "   -   -    ";
constexpr const char* kDefaultAreaCode = "407";

bool IsDigit(KeyCode ch) {
  return ch >= '0' && ch <= '9';
}

// Writes the digit just read at `column` of the template row and appends it.
void EchoDigit(Program& p, int column, std::string& collected) {
  const char digit = static_cast<char>('0' + p.DigitValue);
  p.console.GotoXY(column, kTemplateRow);
  p.console.WriteChar(static_cast<uint8_t>(digit));
  collected.push_back(digit);
}

// Exactly `count` digits into `field`, their first one at `first_column`.
void TakeDigits(Program& p, TextField field, int first_column, int count) {
  std::string collected;
  for (int typed = 0; typed < count; ++typed) {
    ReadDigit(p);
    EchoDigit(p, first_column + typed, collected);
  }
  field.set(collected);
}

// One telephone number typed into the template: the area code (or Enter for the
// default), then the exchange and the line, which must be typed in full.
void TakeNumber(Program& p, Field area_field, Field exchange_field, Field line_field) {
  Console& con = p.console;
  Entry& entry = p.CurrentEntry();
  con.GotoXY(kTemplateColumn, kTemplateRow);
  con.Write(kPhoneTemplate);
  con.GotoXY(kTemplateColumn, kTemplateRow);

  TextField area = entry.field(area_field);
  std::string collected;
  int count = 0;
  do {
    ReadDigitOrEnter(p);
    if (p.EnterPressed) {
      // Digits typed before Enter are dropped and overwritten on the screen.
      area.set(kDefaultAreaCode);
      con.GotoXY(kTemplateColumn, kTemplateRow);
      con.WriteGlyphs(area.value());
    } else {
      ++count;
      EchoDigit(p, kTemplateColumn - 1 + count, collected);
      area.set(collected);
    }
  } while (!p.EnterPressed && count < 3);

  TakeDigits(p, entry.field(exchange_field), kTemplateColumn + 4, 3);
  TakeDigits(p, entry.field(line_field), kTemplateColumn + 8, 4);
}

void Question(Program& p, const char* text) {
  p.toolkit.PutText(kQuestionColumn, kQuestionRow, kQuestionForeground, kQuestionBackground, text);
}

}  // namespace

void EditPhones(Program& p) {
  Toolkit& tk = p.toolkit;
  ShowEntryCard(p);
  tk.ShowCursor();
  Question(p, "What is the Phone # ? ");
  TakeNumber(p, Field::PhoneArea, Field::PhoneExchange, Field::PhoneLine);
  tk.HideCursor();
  ShowEntryCard(p);
  Question(p, "Is there a Work Phone ?");
  ReadYesNo(p);
  if (!p.YesAnswer) return;
  ShowEntryCard(p);
  tk.ShowCursor();
  Question(p, "What is the Work # ? ");
  TakeNumber(p, Field::WorkArea, Field::WorkExchange, Field::WorkLine);
  tk.HideCursor();
  ShowEntryCard(p);
}

void ReadDigit(Program& p) {
  p.DigitValue = 0;
  KeyCode ch;
  do {
    ch = p.console.ReadKey();
  } while (!IsDigit(ch));
  p.DigitValue = ch - '0';
}

void ReadDigitOrEnter(Program& p) {
  p.EnterPressed = false;
  for (;;) {
    const KeyCode ch = p.console.ReadKey();
    if (ch == key::kEnter) {
      p.EnterPressed = true;
      return;
    }
    if (IsDigit(ch)) {
      p.DigitValue = ch - '0';
      return;
    }
  }
}

}  // namespace telvora

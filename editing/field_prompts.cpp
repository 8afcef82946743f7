#include "editing/field_prompts.h"

#include <string_view>

#include "editing/entry_card.h"

namespace telvora {
namespace {

constexpr int kQuestionColumn = 20, kQuestionRow = 12;
constexpr int kQuestionForeground = 0, kQuestionBackground = 2;

// The steps of a prompt after the card: the question, and the field over its underscores
// on the entry's own field (its first underscore is the field's column, their number its
// length).
void AskField(Program& p, Field field, std::string_view question) {
  const auto first = question.find('_');
  const int column = kQuestionColumn + static_cast<int>(first);
  const int length = static_cast<int>(question.size() - first);
  p.toolkit.PutText(kQuestionColumn, kQuestionRow, kQuestionForeground, kQuestionBackground,
                    question);
  p.toolkit.ShowCursor();
  p.toolkit.EditField(column, kQuestionRow, length, "", 0, p.CurrentEntry().field(field));
  p.toolkit.HideCursor();
}

void DefaultIfEmpty(Program& p, Field field, std::string_view value) {
  TextField text = p.CurrentEntry().field(field);
  if (text.empty()) text.set(value);
}

}  // namespace

void EditName(Program& p) {
  ShowEntryCard(p);
  // A name left as the help word by the Enter command opens empty; the card keeps it.
  TextField name = p.CurrentEntry().field(Field::Name);
  if (Toolkit::ToUpper(name.value()) == "HELP") name.clear();
  AskField(p, Field::Name, "What is the Name ? _________________________");
  p.console.ClearScreen();
}

void EditStreet(Program& p) {
  ShowEntryCard(p);
  AskField(p, Field::Street, "What is the Address ? _________________________");
}

void EditCity(Program& p) {
  ShowEntryCard(p);
  AskField(p, Field::City, "What is the City ? _________________________");
  DefaultIfEmpty(p, Field::City, "Orlando");
}

void EditState(Program& p) {
  ShowEntryCard(p);
  AskField(p, Field::State, "What is the State ? _______________");
  DefaultIfEmpty(p, Field::State, "Fla");
}

void EditZip(Program& p) {
  ShowEntryCard(p);
  AskField(p, Field::Zip, "What is the Zip Code ? _____");
}

void EditNotes(Program& p) {
  ShowEntryCard(p);
  AskField(p, Field::Notes, "What is the Note ? _________________________");
  ShowEntryCard(p);
}

}  // namespace telvora

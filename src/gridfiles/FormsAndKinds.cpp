/*
 * Looks up rows in the tables of input forms and output kinds by menu letter, command-line word or
 * enum value. The lookups share one linear search that returns the first match as a pointer into
 * the caller's table, so the table must outlive the result; a null pointer means that no row
 * matched.
 */
#include "gridfiles/FormsAndKinds.hpp"

namespace kestov {
namespace {

char Upper(char letter) {
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

template <typename Row, typename Match>
const Row* Find(std::span<const Row> rows, Match match) {
  for (const Row& row : rows) {
    if (match(row)) return &row;
  }
  return nullptr;
}

}  // namespace

const InputFormRow* FormOfLetter(std::span<const InputFormRow> forms, char letter) {
  return Find(forms, [&](const InputFormRow& row) {
    // A row letter of 0 means that no menu offers the row, so a NUL answer must not match it.
    return row.letter != 0 && row.letter == Upper(letter);
  });
}

const InputFormRow* FormNamed(std::span<const InputFormRow> forms, std::string_view word) {
  return Find(forms, [&](const InputFormRow& row) { return row.word == word; });
}

const OutputKindRow* OutputOfLetter(std::span<const OutputKindRow> outputs, char letter) {
  return Find(outputs, [&](const OutputKindRow& row) {
    return row.letter != 0 && row.letter == Upper(letter);
  });
}

const OutputKindRow* OutputNamed(std::span<const OutputKindRow> outputs, std::string_view word) {
  return Find(outputs, [&](const OutputKindRow& row) { return row.word == word; });
}

const InputFormRow* FormRow(std::span<const InputFormRow> forms, InputForm form) {
  return Find(forms, [&](const InputFormRow& row) { return row.form == form; });
}

const OutputKindRow* OutputRow(std::span<const OutputKindRow> outputs, OutputKind kind) {
  return Find(outputs, [&](const OutputKindRow& row) { return row.kind == kind; });
}

}  // namespace kestov

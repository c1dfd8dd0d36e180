// RFC 4180 fields: quoting on the way out, one record's fields on the way in.
#include "common/Csv.h"

namespace punctara {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  // Room for the text and the outer quotes only; doubled quotes inside may make the string grow.
  quoted.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::optional<std::vector<std::string>> ParseCsvRecord(std::string_view record) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  // Each pass reads one field and stops on its comma or at the end, so an empty record gives one
  // empty field.
  for (;;) {
    std::string field;
    if (i < record.size() && record[i] == '"') {
      ++i;
      for (;;) {
        if (i >= record.size()) return std::nullopt;  // the quote was never closed
        if (record[i] == '"') {
          // A doubled quote stands for one: "a""b" in quotes gives a"b.
          if (i + 1 < record.size() && record[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += record[i++];
      }
      if (i < record.size() && record[i] != ',') return std::nullopt;
    } else {
      while (i < record.size() && record[i] != ',') {
        if (record[i] == '"') return std::nullopt;
        field += record[i++];
      }
    }
    fields.push_back(std::move(field));
    // Tested before the comma is skipped, so "a," takes another pass and gives a and an empty
    // field.
    if (i >= record.size()) return fields;
    ++i;  // the comma
  }
}

}  // namespace punctara

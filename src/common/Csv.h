// Comma-separated values as RFC 4180 has them: the one writer of a field for
// every CSV this program produces (the batch counts, a folder's counts and
// points), and the reader of one record for lists given on a command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace punctara {

// The field as it stands in a record: quoted, with its quotes doubled, when
// it holds a comma, a quote, a CR or an LF; as it is otherwise.
std::string CsvField(std::string_view text);

// The fields of one record (no line end): "a,\"b,c\",d" gives a, b,c and d.
// Nothing for a record that is not valid CSV (a quote inside an unquoted
// field, text after a closing quote, a quote left open).
std::optional<std::vector<std::string>> ParseCsvRecord(std::string_view record);

}  // namespace punctara

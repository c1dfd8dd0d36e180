// CSV fields out and records in.
#include "common/Csv.h"

#include <gtest/gtest.h>

namespace punctara {
namespace {

TEST(Csv, QuotesOnlyFieldsThatNeedIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.jpg", "plain.jpg"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"GFP+ ünïcode", "GFP+ ünïcode"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

TEST(Csv, ReadsBackWhatItWritesAndRefusesBrokenRecords) {
  const std::vector<std::string> fields = {"GFP+", "a,b", "say \"hi\"", "", "x"};
  std::string record;
  // The comma goes before every field but the first, so the empty fourth field leaves two commas
  // in a row before x.
  for (std::size_t i = 0; i < fields.size(); ++i) record += (i ? "," : "") + CsvField(fields[i]);
  EXPECT_EQ(ParseCsvRecord(record), fields);
  // An empty record is one empty field, not a record without fields.
  EXPECT_EQ(ParseCsvRecord(""), std::vector<std::string>{""});
  EXPECT_EQ(ParseCsvRecord("a,"), (std::vector<std::string>{"a", ""}));
  // In the fourth text the doubled quote stands for a quote inside the field, so the field is
  // never closed.
  for (const char* broken : {"\"open", "\"a\"b", "a\"b", "\"a\"\"", "x,\"y"})
    EXPECT_EQ(ParseCsvRecord(broken), std::nullopt) << broken;
}

}  // namespace
}  // namespace punctara

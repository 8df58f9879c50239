// Data files reopened give, byte for byte, what they gave before the reader
// kept records packed: the file written again, the CSV export, the
// histograms, the plotted columns, the PDF report and the values (see
// reopen_cases.h; the summaries of then are in reopen_golden.inc, made by
// the program of commit b9c29cb from the same files).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/appdir.h"
#include "unit/views/reopen_cases.h"

namespace {

struct Golden {
  const char* name;
  const char* summary;
};
constexpr Golden kGolden[] = {
#include "unit/views/reopen_golden.inc"
};

}  // namespace

TEST(ReopenGolden, FilesReopenedGiveWhatTheyGaveBefore) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vkz_reopen_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto cases = vkz::test::reopenCases();
  ASSERT_EQ(cases.size(), std::size(kGolden));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    ASSERT_EQ(cases[i].first, kGolden[i].name);
    EXPECT_EQ(vkz::test::reopenSummary(cases[i].second, dir.string(), vkz::appDir()), kGolden[i].summary);
  }
  fs::remove_all(dir);
}

// Reports made one after another while a measurement is downloaded over a
// paced line, through the real main window, the meter emulator and the
// Print button of a data file opened meanwhile (the data list window's
// buttons wait for the download's end), with the program's own event pump.
// A report that cannot be written ends with a box; every one comes up
// outside the engine's step, where a box would hold the line for as long as
// it stays up, and one left up 8 s costs the download nothing: its rows go
// on behind it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "reports/win/installreports.h"
#include "shell/win/panel.h"
#include "state/programstate.h"
#include "support/common/download_road.h"
#include "support/common/qstring_print.h"
#include "ui/flexgrid.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"
#include "ui/printer.h"
#include "views/win/datalistfrm.h"
#include "views/win/filelistfrm.h"

namespace vkz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What a box of a report's end saw as it came up and as it went.
struct ReportBox {
  QString text;
  bool inStep = false;
  int rowsAtShow = -1, rowsAtClose = -1;
};

class ReportsDuringADownload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    const fs::path bin = QCoreApplication::applicationDirPath().toStdString();
    for (const char* sub : {"Fonts", "Img"}) fs::copy(bin / sub, dir() / sub, fs::copy_options::recursive);
    fs::create_directory(dir() / "PDF");
    ASSERT_TRUE(road_.start(dir().string())) << road_.meter.lastError();
    installReports();
    road_.meter.addMeasurement(emu::generateRecords(7, 100));
    road_.meter.addMeasurement(emu::generateRecords(17, kRecords));
    ASSERT_TRUE(road_.loadMemoryList());
    // The first measurement downloaded, saved and opened as a data file.
    ASSERT_TRUE(road_.download(1));
    const QString saved = QString::fromStdString((dir() / "shift.vkz").string());
    MsgBox::fileAnswers().push_back(saved);
    MsgBox::filterAnswers().push_back(1);
    FormRegistry::find<DataListFrm>()->Toolbar1_ButtonClick(QStringLiteral("save"));
    MsgBox::fileAnswers().push_back(saved);
    road_.panel->Toolbar1_ButtonClick(QStringLiteral("Open"));
    file_ = FormRegistry::find<FileListFrm>();
    ASSERT_NE(file_, nullptr);
    // The second one downloaded over the paced line.
    road_.meter.setPacing(true);
    road_.panel->MSFlexGrid1->setRow(2);
    road_.panel->MSFlexGrid1_Click();
    list_ = FormRegistry::find<DataListFrm>();
    ASSERT_NE(list_, nullptr);
    ASSERT_TRUE(road_.until([&] { return rows() >= 20; }));
    MsgBox::onShow() = [this](const MsgRecord& r) {
      boxes_.push_back({r.text, State().poll.inStep(), rows()});
    };
    MsgBox::onClose() = [this](const MsgRecord&) { boxes_.back().rowsAtClose = rows(); };
  }
  void TearDown() override {
    MsgBox::onShow() = nullptr;
    MsgBox::onClose() = nullptr;
    MsgBox::holdTime() = nullptr;
  }

  fs::path dir() const { return tmp_.path().toStdString(); }
  // The records of the download on screen.
  int rows() const { return list_->VKZ418PointGrid->Rows() - 1; }

  // The data file's Print button pressed for report `n`, printed into a
  // file: every eighth is printed and ends without a box; the others cannot
  // be written (their folder does not exist), and each end opens a box.
  static bool unwritable(int n) { return n % 8 != 7; }
  void pressPrint(int n) {
    const bool unwritable = ReportsDuringADownload::unwritable(n);
    const fs::path file = unwritable ? dir() / "no" / "such" / "folder.pdf"
                                     : dir() / "PDF" / ("report" + std::to_string(n) + ".pdf");
    PrinterSeam::answers().push_back(
        {false, QString::fromStdString(file.string()), 1, QPageLayout::Portrait});
    QAction* print = file_->Toolbar1->findChild<QAction*>(QStringLiteral("Print"));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(file_->Toolbar1->isEnabled());
    print->trigger();
  }
  // The report under way has ended and its box has gone.
  bool reportEnded() {
    return road_.until([] { return !State().reportRunning && MsgBox::boxesUp() == 0; }, 60000);
  }
  // The download goes on to its end, every row the meter's.
  void downloadEndsWhole() {
    ASSERT_TRUE(road_.untilComplete(120000)) << road_.recordRows().size() << " rows";
    EXPECT_EQ(road_.recordRows(), road_.expectedRows(2));
    EXPECT_TRUE(road_.pointValuesMatch(2));
  }

  static constexpr int kRecords = 16000;
  static constexpr int kReports = 80;
  QTemporaryDir tmp_;
  DownloadRoad road_{true};
  FileListFrm* file_ = nullptr;
  DataListFrm* list_ = nullptr;
  std::vector<ReportBox> boxes_;
};

// Report after report while the blocks come: each one that cannot be
// written ends with one box, none of them inside the engine's step, and the
// download ends whole.
TEST_F(ReportsDuringADownload, NoBoxOfAReportsEndComesUpInsideTheEnginesStep) {
  int reports = 0;
  for (; reports < kReports && State().poll.downloadRunning(); ++reports) {
    SCOPED_TRACE("report " + std::to_string(reports));
    const int before = rows();
    pressPrint(reports);
    // The report ends, its box goes, and the line goes on: a few rows more
    // before the next one.
    ASSERT_TRUE(road_.until([&] {
      return !State().reportRunning && MsgBox::boxesUp() == 0 &&
             (rows() >= before + 5 || !State().poll.downloadRunning());
    }));
  }
  ASSERT_EQ(reports, kReports);
  EXPECT_TRUE(State().poll.downloadRunning());
  ASSERT_EQ(boxes_.size(), static_cast<std::size_t>(reports - reports / 8));
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    EXPECT_FALSE(boxes_[i].inStep) << "report " << i << ": " << boxes_[i].text.toStdString();
  downloadEndsWhole();
}

// The box of a report that could not be written, left up 8 s while the
// blocks come: the rows go on behind it, and the download ends whole.
TEST_F(ReportsDuringADownload, AReportsBoxLeftUpCostsTheDownloadNothing) {
  MsgBox::holdTime() = [](const MsgRecord& r) {
    return r.icon == MsgIcon::Critical ? std::chrono::nanoseconds(8s) : std::chrono::nanoseconds{};
  };
  pressPrint(0);
  ASSERT_TRUE(reportEnded());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(boxes_[0].inStep);
  // At the meter's 5,760 bytes a second, 8 s bring well over a thousand
  // records.
  EXPECT_GT(boxes_[0].rowsAtClose, boxes_[0].rowsAtShow + 1000)
      << boxes_[0].rowsAtShow << " -> " << boxes_[0].rowsAtClose;
  downloadEndsWhole();
}

}  // namespace
}  // namespace vkz

// The file list window `FileListFrm` (a child window of the main window):
// a data file opened with the main window's Open action, as it was saved:
// the summary in GridHeader, the logged records in GridRecord and the user
// information in MSFUserInfo, all three filled by the data-file reader. It
// offers no editing and no saving; its toolbar draws a record column as a
// level graph ("Plot"), computes its level histogram ("Ln") and prints the
// report of the file ("Print").
#pragma once
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "views/viewlayout.h"
#include "views/win/datawindow.h"

class QFrame;

namespace vkz {

class FlexGrid;

class FileListFrm : public DataWindow {
  Q_OBJECT
 public:
  FileListFrm();  // Form_Load
  ~FileListFrm() override;
  void Form_Resize() override;

  // The panels' and the splitter's handlers: DataWindow.
  void Toolbar1_ButtonClick(const QString& key);

  // Logs on vkz.file, when the record grid first paints the rows read from
  // the file `path`, how long after `openedAt` (the Open action's start, on
  // the program's clock) that was: what the user waited.
  void logFirstPaint(std::string path, std::chrono::nanoseconds openedAt);

  QFrame* SSPVKZ418 = nullptr;
  FlexGrid* GridHeader = nullptr;
  FlexGrid* GridRecord = nullptr;
  FlexGrid* MSFUserInfo = nullptr;

 protected:
  FlexGrid& recordGrid() override { return *GridRecord; }
  void dragSplitter(int x) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyLayout(const FileListLayout& l);
  FileListLayout layout_{};
  std::string paintedFile_;  // the file whose first paint is awaited ("" none)
  std::chrono::nanoseconds openedAt_{};
};

// Sets the window's texts from the user-interface text table: toolbar
// tips, options, buttons, frame and the record grid's title row.
void ApplyFileListFrmText(FileListFrm& f);

}  // namespace vkz

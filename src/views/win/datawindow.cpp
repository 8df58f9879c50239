/*
 * Holds the handlers that both data windows share. The splitter's mouse callbacks and the panel
 * buttons are wired to those handlers, and SplitDragging tracks a drag from press to release.
 * Histogram runs go to RunLevelHistogram with the subclass's record grid. Until takeIntoPage runs,
 * page() is the window itself and pageSize measures the window.
 */
#include "views/win/datawindow.h"

#include <QFrame>
#include <QPushButton>

#include "ui/panelview.h"
#include "ui/splitbar.h"
#include "ui/twips.h"
#include "views/histogram.h"
#include "views/win/histogramfrm.h"

namespace vkz {

DataWindow::DataWindow(std::int16_t* openFlag) : FormWindow(openFlag) {}

void DataWindow::Show() {
  showDataWindow(this);
}

void DataWindow::takeIntoPage() {
  // The page is named after the window's object name, for example "FileListFrmPage".
  pageView_ = PanelView::takeIntoPage(this, objectName() + QStringLiteral("Page"));
}

TwipsSize DataWindow::pageSize(TwipsSize minimum) {
  if (!pageView_) return atLeast(twipsSize(this), minimum);
  // The minimum goes to fillPage in pixels and comes back in twips; atLeast keeps the minimum even
  // if the page comes back smaller.
  const QSize page = pageView_->fillPage(QSize(pxX(minimum.width), pxY(minimum.height)));
  return atLeast({twX(page.width()), twY(page.height())}, minimum);
}

QWidget* DataWindow::page() const {
  return pageView_ ? pageView_->panel() : const_cast<DataWindow*>(this);
}

void DataWindow::buildSplitter(QWidget* parent) {
  PicSplit = new SplitBar(Qt::Vertical, parent);
  PicSplit->setObjectName(QStringLiteral("PicSplit"));
  PicSplit->onDown = [this](int b, int shift, int x, int y) { PicSplit_MouseDown(b, shift, x, y); };
  PicSplit->onMove = [this](int b, int shift, int x, int y) { PicSplit_MouseMove(b, shift, x, y); };
  PicSplit->onUp = [this](int b, int shift, int x, int y) { PicSplit_MouseUp(b, shift, x, y); };
}

void DataWindow::buildPanels(QWidget* parent, int selectLeft, int resolutionLeft, int top) {
  Panels.build(parent, selectLeft, resolutionLeft, top);
  // The buttons exist only after Panels.build, so these connections must follow it.
  connect(BtnSelectOK, &QPushButton::clicked, this, [this] { BtnSelectOK_Click(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExit_Click(); });
  connect(Btn01dB, &QPushButton::clicked, this, [this] { Btn01dB_Click(); });
  connect(Btn1dB, &QPushButton::clicked, this, [this] { Btn1dB_Click(); });
}

void DataWindow::BtnSelectOK_Click() {
  Panels.confirm(recordGrid());
}

void DataWindow::BtnExit_Click() {
  SSpSelectItem->hide();
}

void DataWindow::histogram(HistResolution res) {
  // The resolution panel is passed so that the run can hide it once the counting is done.
  RunLevelHistogram(this, recordGrid(), SSpResolution, res);
}
void DataWindow::Btn01dB_Click() {
  histogram(HistResolution::Tenth);
}
void DataWindow::Btn1dB_Click() {
  histogram(HistResolution::Whole);
}

void DataWindow::PicSplit_MouseDown(int, int, int, int) {
  SplitDragging = -1;
}
void DataWindow::PicSplit_MouseUp(int, int, int, int) {
  SplitDragging = 0;
}
void DataWindow::PicSplit_MouseMove(int, int, int x, int) {
  // Moves without a preceding press are ignored, because SplitDragging is -1 only between
  // MouseDown and MouseUp.
  if (SplitDragging == -1) dragSplitter(x);
}

}  // namespace vkz

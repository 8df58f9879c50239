/*
 * Implements a grid control on QTableView: cell texts live in a GridData, and FlexGridModel shows
 * the non-fixed rows as table rows and joins the fixed rows, one line each, into the horizontal
 * header. Edits change the GridData first, and the model's sync then resets the view, inserts
 * appended rows or signals changed data; appends and alignment changes only queue one sync for the
 * next event-loop turn. Grid rows count the fixed rows and view rows do not, so headerRows() is
 * added or subtracted at every crossing. The current cell is copied to the view after each sync,
 * and moves the user makes come back as rowColChange.
 */
#include "ui/flexgrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ui/twips.h"

namespace vkz {
namespace {

// A cell's UTF-8 text as the view shows it: converted once, from the grid's
// own bytes.
QString utf8Text(std::string_view s) {
  // The explicit size lets a view that is not null-terminated, or that holds NUL bytes, convert in
  // full.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Maps the grid's nine alignments to Qt flags; General falls through to left and vertically
// centred, the same as LeftCenter.
Qt::Alignment toQt(FlexAlign a) {
  switch (a) {
    case FlexAlign::LeftTop:
      return Qt::AlignLeft | Qt::AlignTop;
    case FlexAlign::LeftCenter:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexAlign::LeftBottom:
      return Qt::AlignLeft | Qt::AlignBottom;
    case FlexAlign::CenterTop:
      return Qt::AlignHCenter | Qt::AlignTop;
    case FlexAlign::CenterCenter:
      return Qt::AlignCenter;
    case FlexAlign::CenterBottom:
      return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexAlign::RightTop:
      return Qt::AlignRight | Qt::AlignTop;
    case FlexAlign::RightCenter:
      return Qt::AlignRight | Qt::AlignVCenter;
    case FlexAlign::RightBottom:
      return Qt::AlignRight | Qt::AlignBottom;
    case FlexAlign::General:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// The old control's design-time defaults: 2 x 2 cells, one fixed row and
// one fixed column.
constexpr int kDefaultRows = 2;
// Applied in the constructor before the model's first sync.
constexpr int kDefaultCols = 2;

}  // namespace

// --- model ----------------------------------------------------------------

FlexGridModel::FlexGridModel(GridData& data, QObject* parent) : QAbstractTableModel(parent), d_(data) {}

// Gives the count shown at the last sync, not the data's count now, so the view never asks for a
// row the model has not announced.
int FlexGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownCols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int c = index.column();
  switch (role) {
    // View row 0 is the first row after the fixed ones, hence the offset by shownFixed_.
    case Qt::DisplayRole:
      // A row that the data lost before the view was told reads "". A
      // packed record row's cell is written when it is painted.
      return utf8Text(d_.cellText(index.row() + shownFixed_, c, scratch_));
    case Qt::TextAlignmentRole:
      if (align_ && c < static_cast<int>(align_->size()))
        return static_cast<int>(toQt((*align_)[static_cast<size_t>(c)]));
      return static_cast<int>(toQt(FlexAlign::General));
    case Qt::BackgroundRole:
      // Fixed columns are painted with the button brush, as the header is.
      if (c < d_.fixedCols()) return fixedBrush_;
      return {};
    default:
      return {};
  }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    QString s;
    // Each fixed row becomes one line of the header text: fixed rows "Name" and "kg" give
    // "Name\nkg".
    for (int r = 0; r < shownFixed_; ++r) {
      if (r) s += QLatin1Char('\n');
      s += utf8Text(d_.cellText(r, section, scratch_));
    }
    return s;
  }
  if (role == Qt::TextAlignmentRole) {
    if (align_ && section < static_cast<int>(align_->size()))
      return static_cast<int>(toQt((*align_)[static_cast<size_t>(section)]));
    // Header texts default to centred, while cells default to General, which is left.
    return static_cast<int>(Qt::AlignCenter);
  }
  return {};
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void FlexGridModel::sync() {
  syncQueued_ = false;
  // Clamped so that more fixed rows than rows never gives a negative count: 3 fixed of 2 rows
  // gives fixed 2 and rows 0.
  const int fixed = std::min(d_.fixedRows(), d_.rows());
  const int rows = d_.rows() - fixed;
  const int cols = d_.cols();
  // A changed fixed or column count, or fewer rows, can't be told as inserts, so the view is
  // reset; otherwise it would keep indexes past the data.
  if (fixed != shownFixed_ || cols != shownCols_ || rows < shownRows_) {
    beginResetModel();
    shownFixed_ = fixed;
    shownRows_ = rows;
    shownCols_ = cols;
    shownFixedCols_ = d_.fixedCols();
    allChanged_ = false;
    endResetModel();
  } else {
    if (rows > shownRows_) {
      // Every row appended since the last sync, in one notification.
      beginInsertRows(QModelIndex(), shownRows_, rows - 1);
      shownRows_ = rows;
      endInsertRows();
    }
    // Mid-list inserts, clears and alignment changes set allChanged_, because shown texts changed
    // without any change in the counts.
    if (allChanged_ || shownFixedCols_ != d_.fixedCols()) {
      allChanged_ = false;
      shownFixedCols_ = d_.fixedCols();
      if (shownRows_ > 0 && shownCols_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, shownCols_ - 1));
      if (shownCols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, shownCols_ - 1);
    }
  }
  // Emitted on every path, so the grid reapplies fitted widths and the current cell.
  emit synced();
}

// Coalesces: many AddItem calls in one handler queue one sync, which inserts all the new rows in a
// single beginInsertRows.
void FlexGridModel::scheduleSync() {
  if (syncQueued_) return;
  syncQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // A direct sync() in between clears syncQueued_, so this queued call then does nothing.
        if (syncQueued_) sync();
      },
      Qt::QueuedConnection);
}

// Takes grid coordinates; a row appended but not yet synced lies past shownRows_ and is skipped,
// because the coming sync inserts it with its text.
void FlexGridModel::cellChanged(int row, int col) {
  if (col < 0 || col >= shownCols_) return;
  if (row < shownFixed_) {
    emit headerDataChanged(Qt::Horizontal, col, col);
  } else if (row - shownFixed_ < shownRows_) {
    QModelIndex i = index(row - shownFixed_, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
  }
}

// --- grid -----------------------------------------------------------------

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent) {
  // The data is sized before the model exists, so the model's first sync sees 2 x 2 cells with one
  // fixed row and one fixed column.
  data_.setCols(kDefaultCols);
  data_.setRows(kDefaultRows);
  data_.setFixedRows(1);
  data_.setFixedCols(1);
  colWidth_.assign(kDefaultCols, -1);
  align_.assign(kDefaultCols, FlexAlign::General);

  model_ = new FlexGridModel(data_, this);
  model_->setAlignments(&align_);
  model_->setFixedBrush(palette().brush(QPalette::Button));
  setModel(model_);

  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Per-item scrolling makes the vertical scroll bar's value a row count, which TopRow and
  // setTopRow rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // Uniform row heights: the view never measures rows.
  QHeaderView* vh = verticalHeader();
  vh->hide();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setMinimumSectionSize(1);
  vh->setDefaultSectionSize(fontMetrics().height() + 4);

  // The fixed rows. Widths come from ColWidth only, never from contents.
  QHeaderView* hh = horizontalHeader();
  hh->setSectionResizeMode(QHeaderView::Fixed);
  hh->setStretchLastSection(false);
  hh->setSectionsClickable(false);
  hh->setHighlightSections(false);
  hh->setMinimumSectionSize(0);
  hh->setDefaultSectionSize(64);
  // Mouse events on the header go through eventFilter, so header clicks become clicks on fixed
  // rows.
  hh->viewport()->installEventFilter(this);

  // A grid that fits its columns to their texts measures them after every
  // sync (a reset included); the others only need the widths again on a reset.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // A reset rebuilds the header's sections, so the set widths go on again; a fitting grid does
    // this in afterSync instead.
    if (!fitText_) applyColumnWidths();
  });
  connect(model_, &FlexGridModel::synced, this, &FlexGrid::afterSync);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) { onViewCurrentChanged(cur); });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    if (afterDoubleClick_) return;  // the release that ends a double click
    // Adds the fixed rows back, so the signal carries grid coordinates.
    emit cellClicked(i.row() + model_->headerRows(), i.column());
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    emit cellDoubleClicked(i.row() + model_->headerRows(), i.column());
  });

  model_->sync();
}

FlexGrid::~FlexGrid() = default;

// Refuses negative counts, and fixed rows shrink with the grid: setRows(1) with 2 fixed rows
// leaves 1. The sync is immediate, so a shrink resets the view before it paints removed rows.
bool FlexGrid::setRows(int n) {
  if (n < 0) return false;
  data_.setRows(n);
  if (data_.fixedRows() > n) data_.setFixedRows(n);
  clampCurrent();
  model_->sync();
  return true;
}

bool FlexGrid::setCols(int n) {
  if (n < 0) return false;
  data_.setCols(n);
  if (data_.fixedCols() > n) data_.setFixedCols(n);
  // New columns get the default width (-1) and General alignment.
  colWidth_.resize(static_cast<size_t>(n), -1);
  align_.resize(static_cast<size_t>(n), FlexAlign::General);
  clampCurrent();
  model_->sync();
  return true;
}

bool FlexGrid::setFixedRows(int n) {
  // Unlike setRows, refuses a fixed count above the row count instead of clamping it.
  if (n < 0 || n > data_.rows()) return false;
  data_.setFixedRows(n);
  model_->sync();
  return true;
}

bool FlexGrid::setFixedCols(int n) {
  if (n < 0 || n > data_.cols()) return false;
  data_.setFixedCols(n);
  model_->sync();
  return true;
}

bool FlexGrid::validCell(int row, int col) const {
  return row >= 0 && row < data_.rows() && col >= 0 && col < data_.cols();
}

QString FlexGrid::TextMatrix(int row, int col) const {
  std::string scratch;
  return utf8Text(data_.cellText(row, col, scratch));
}

bool FlexGrid::setTextMatrix(int row, int col, const QString& text) {
  // A false from setText is passed on without touching the view.
  if (!data_.setText(row, col, text.toStdString())) return false;
  model_->cellChanged(row, col);
  if (fitText_) model_->scheduleSync();  // the widths follow when the loop turns
  return true;
}

bool FlexGrid::AddItem(const QString& tabText, int index) {
  return AddItemUtf8(tabText.toStdString(), index);
}

bool FlexGrid::AddItemUtf8(std::string_view utf8TabText, int index) {
  const int rows = data_.rows();
  if (index < -1 || index > rows) return false;
  // An index of -1, or one equal to the row count, appends; any other index inserts before that
  // row.
  const bool append = index < 0 || index == rows;
  data_.addItem(utf8TabText, append ? -1 : index);
  // An insert moves every row below it, so all cells are marked changed; an append needs only the
  // insert notification from the next sync.
  if (!append) model_->markAllChanged();
  model_->scheduleSync();
  return true;
}

bool FlexGrid::RemoveItem(int row) {
  if (!data_.removeItem(row)) return false;
  // Removing a row can leave more fixed rows than rows, so the fixed count is clamped to the row
  // count.
  if (data_.fixedRows() > data_.rows()) data_.setFixedRows(data_.rows());
  clampCurrent();
  model_->sync();
  return true;
}

void FlexGrid::Clear() {
  // Shrinking to zero and growing back keeps the count, so sync would see no change;
  // markAllChanged makes it repaint every cell.
  const int n = data_.rows();
  data_.setRows(0);
  data_.setRows(n);
  model_->markAllChanged();
  model_->sync();
}

int FlexGrid::ColWidth(int col) const {
  if (col < 0 || col >= data_.cols()) return -1;
  const int w = colWidth_[static_cast<size_t>(col)];
  // A column without its own width (-1) reports the header's default section size in twips.
  return w >= 0 ? w : pixelsToTwipsX(horizontalHeader()->defaultSectionSize());
}

bool FlexGrid::setColWidth(int col, int twips) {
  // -1 returns the column to the default width, and 0 hides it in applyColumnWidths; a column the
  // model does not show yet gets its width at the next reset.
  if (col < 0 || col >= data_.cols() || twips < -1) return false;
  colWidth_[static_cast<size_t>(col)] = twips;
  if (col < model_->columnCount()) applyColumnWidths();
  return true;
}

FlexAlign FlexGrid::ColAlignment(int col) const {
  if (col < 0 || col >= static_cast<int>(align_.size())) return FlexAlign::General;
  return align_[static_cast<size_t>(col)];
}

bool FlexGrid::setColAlignment(int col, FlexAlign a) {
  if (col < 0 || col >= data_.cols()) return false;
  // Assumes General is the enum's last value, and refuses anything outside 0..General.
  if (static_cast<int>(a) < 0 || static_cast<int>(a) > static_cast<int>(FlexAlign::General)) return false;
  align_[static_cast<size_t>(col)] = a;
  model_->markAllChanged();
  model_->scheduleSync();
  return true;
}

int FlexGrid::RowHeight(int row) const {
  if (row < 0 || row >= data_.rows()) return -1;
  // All rows share one height, so any valid row reports the default section height in twips.
  return pixelsToTwipsY(verticalHeader()->defaultSectionSize());
}

bool FlexGrid::setRow(int row) {
  if (row < 0 || row >= data_.rows()) return false;
  row_ = row;
  model_->scheduleSync();  // the view's highlight follows when the loop turns
  return true;
}

bool FlexGrid::setCol(int col) {
  if (col < 0 || col >= data_.cols()) return false;
  col_ = col;
  model_->scheduleSync();
  return true;
}

void FlexGrid::clampCurrent() {
  // With no rows or no columns, the current cell becomes 0 rather than -1.
  row_ = std::clamp(row_, 0, std::max(0, data_.rows() - 1));
  col_ = std::clamp(col_, 0, std::max(0, data_.cols() - 1));
}

QRect FlexGrid::cellRectInGrid(int row, int col) const {
  // Syncs first, so a row added in the same handler already has its view row.
  model_->sync();
  const int fixed = model_->headerRows();
  if (!validCell(row, col)) return {};
  if (row >= fixed) {
    QRect r = visualRect(model_->index(row - fixed, col));
    // visualRect is in viewport coordinates; moving it by the viewport's offset gives the grid
    // widget's own coordinates.
    return r.translated(viewport()->pos());
  }
  const QHeaderView* hh = horizontalHeader();
  // Fixed rows share the header's height evenly: a 60-pixel header with 3 fixed rows gives
  // 20-pixel lines, and row 2 starts 40 pixels down.
  const int lineH = fixed > 0 ? hh->height() / fixed : hh->height();
  return QRect(hh->pos().x() + hh->sectionViewportPosition(col), hh->pos().y() + row * lineH,
               hh->sectionSize(col), lineH);
}

int FlexGrid::CellLeft() const {
  // An invalid current cell gives an empty QRect, so all four Cell* values read 0.
  return pixelsToTwipsX(cellRectInGrid(row_, col_).left());
}
int FlexGrid::CellTop() const {
  return pixelsToTwipsY(cellRectInGrid(row_, col_).top());
}
int FlexGrid::CellWidth() const {
  return pixelsToTwipsX(cellRectInGrid(row_, col_).width());
}
int FlexGrid::CellHeight() const {
  return pixelsToTwipsY(cellRectInGrid(row_, col_).height());
}

int FlexGrid::TopRow() const {
  model_->sync();
  const int fixed = model_->headerRows();
  if (model_->rowCount() == 0) return fixed;
  // With one fixed row and the list scrolled by 5 rows, this returns 6.
  return verticalScrollBar()->value() + fixed;
}

bool FlexGrid::setTopRow(int row) {
  model_->sync();
  const int fixed = model_->headerRows();
  // Fixed rows always stay on top, so none of them can be scrolled to.
  if (row < fixed || row >= data_.rows()) return false;
  verticalScrollBar()->setValue(row - fixed);
  return true;
}

void FlexGrid::Refresh() {
  model_->markAllChanged();
  model_->sync();
  viewport()->update();
}

void FlexGrid::setColumnsFitText(bool on) {
  fitText_ = on;
  // Takes effect at once both ways: when fitting is turned off, columns go back to their set
  // widths.
  applyColumnWidths();
}

// The widest text of a column as the view draws it: fixed rows in the
// header, the others as cells, each with its margins.
int FlexGrid::textWidth(int col) const {
  const QHeaderView* hh = horizontalHeader();
  const QFontMetrics body = fontMetrics(), head = hh->fontMetrics();
  // Body cells get the focus-frame margin plus one on each side; header cells get the header
  // margin on each side.
  const int bodyMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const int headMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, hh);
  const int fixed = model_->headerRows();
  int widest = 0;
  std::string scratch;
  for (int r = 0; r < data_.rows(); ++r) {
    const std::string_view text = data_.cellText(r, col, scratch);
    // Empty cells never widen a column.
    if (text.empty()) continue;
    const QString t = utf8Text(text);
    widest = std::max(
        widest, r < fixed ? head.horizontalAdvance(t) + headMargin : body.horizontalAdvance(t) + bodyMargin);
  }
  return widest;
}

void FlexGrid::applyColumnWidths() {
  QHeaderView* hh = horizontalHeader();
  // Bounded by both lists, because colWidth_ may already hold columns the model has not synced
  // yet.
  const int n = std::min(model_->columnCount(), static_cast<int>(colWidth_.size()));
  for (int c = 0; c < n; ++c) {
    const int w = colWidth_[static_cast<size_t>(c)];
    int px = w >= 0 ? twipsToPixelsX(w) : hh->defaultSectionSize();
    // A width that comes to 0 pixels hides the column, and fitting never widens a hidden one;
    // fitting only widens a column, never below its set width.
    hh->setSectionHidden(c, px == 0);
    if (px > 0 && fitText_) px = std::max(px, textWidth(c));
    if (px > 0) hh->resizeSection(c, px);
  }
}

void FlexGrid::afterSync() {
  // With no fixed rows, the header is hidden.
  horizontalHeader()->setVisible(model_->headerRows() > 0);
  if (fitText_) applyColumnWidths();
  applyCurrentToView();
}

void FlexGrid::applyCurrentToView() {
  const int fixed = model_->headerRows();
  // Setting Row and Col from code moves the highlight but never scrolls.
  settingView_ = true;
  const bool scroll = hasAutoScroll();
  setAutoScroll(false);
  // A current row among the fixed rows, or one the view does not show yet, has no view index, so
  // the view's selection is cleared instead.
  if (row_ >= fixed && row_ - fixed < model_->rowCount() && col_ < model_->columnCount()) {
    QModelIndex i = model_->index(row_ - fixed, col_);
    // Set only when it differs, so a sync does not reselect the cell or emit currentChanged again.
    if (selectionModel()->currentIndex() != i)
      selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  } else if (selectionModel()->currentIndex().isValid()) {
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
  }
  setAutoScroll(scroll);
  settingView_ = false;
}

void FlexGrid::onViewCurrentChanged(const QModelIndex& current) {
  if (settingView_ || !current.isValid()) return;
  // Only moves made in the view reach this point; they are reported in grid coordinates.
  row_ = current.row() + model_->headerRows();
  col_ = current.column();
  emit rowColChange();
}

bool FlexGrid::mapToGrid(const QPoint& pos, int* row, int* col) const {
  const int r = rowAt(pos.y());
  const int c = columnAt(pos.x());
  // rowAt and columnAt give -1 outside the cells, for example below the last row.
  if (r < 0 || c < 0) return false;
  *row = r + model_->headerRows();
  *col = c;
  return true;
}

void FlexGrid::mousePressEvent(QMouseEvent* e) {
  // Syncs first, so the view's rows match the data the press is mapped against.
  model_->sync();
  // A new press starts a new click; only the release that ends a double click is held back.
  afterDoubleClick_ = false;
  if (!mapToGrid(e->position().toPoint(), &mouseRow_, &mouseCol_)) mouseRow_ = mouseCol_ = -1;
  QTableView::mousePressEvent(e);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  model_->sync();
  // Set before the base class runs, so the clicked signal from the closing release is swallowed.
  afterDoubleClick_ = true;
  if (!mapToGrid(e->position().toPoint(), &mouseRow_, &mouseCol_)) mouseRow_ = mouseCol_ = -1;
  QTableView::mouseDoubleClickEvent(e);
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
  // Clicks on the header are clicks on the fixed rows.
  if (watched == horizontalHeader()->viewport()) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
      auto* me = static_cast<QMouseEvent*>(event);
      const QPoint p = me->position().toPoint();
      const int fixed = model_->headerRows();
      const int col = horizontalHeader()->logicalIndexAt(p.x());
      const int h = horizontalHeader()->height();
      // Splits the header height evenly: with 40 pixels, 2 fixed rows and y 25, the row is 25*2/40
      // = 1; the clamp catches y at or past the bottom edge.
      const int row = (fixed > 0 && h > 0) ? std::clamp(p.y() * fixed / h, 0, fixed - 1) : 0;
      // Nothing is emitted outside any column or when there are no fixed rows.
      if (col >= 0 && fixed > 0) {
        if (type == QEvent::MouseButtonPress) {
          mouseRow_ = row;
          mouseCol_ = col;
          afterDoubleClick_ = false;
        } else if (type == QEvent::MouseButtonRelease) {
          if (!afterDoubleClick_) emit cellClicked(row, col);
        } else {
          mouseRow_ = row;
          mouseCol_ = col;
          afterDoubleClick_ = true;
          emit cellDoubleClicked(row, col);
        }
      }
    }
  }
  // Events are still passed on, so the header handles them itself as well.
  return QTableView::eventFilter(watched, event);
}

}  // namespace vkz

/*
 * Shows a panel inside a scroll area, on an inner page that is never smaller than the viewport or
 * the panel. The constructor moves the panel onto that page and watches resizes of both the
 * viewport and the panel, so relayout() resizes the page and places the panel again by the rule,
 * clamped so it can be scrolled to. takeIntoPage wraps a window's existing controls this way, and
 * fillPage/fillSize size the panel to the room left after any scroll bars.
 */
#include "ui/panelview.h"

#include <QEvent>
#include <QStyle>
#include <algorithm>
#include <utility>
#include <vector>

namespace vkz {

PanelView::PanelView(QWidget* parent, QWidget* panel, PlaceRule rule)
    : QScrollArea(parent), page_(new QWidget), panel_(panel), rule_(std::move(rule)) {
  setObjectName(panel->objectName() + QStringLiteral("View"));
  setFrameShape(QFrame::NoFrame);
  // The page is not resizable because relayout() sizes it itself, to the larger of the viewport
  // and the panel.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The window's own background shows around the panel.
  viewport()->setAutoFillBackground(false);
  page_->setAutoFillBackground(false);
  page_->setObjectName(panel->objectName() + QStringLiteral("Page"));
  panel->setParent(page_);
  panel->show();
  setWidget(page_);
  viewport()->installEventFilter(this);
  panel->installEventFilter(this);
  relayout();
}

void PanelView::relayout() {
  // Resizing the page can add or remove a scroll bar, which resizes the viewport and calls back
  // here through eventFilter; the flag stops that nested call.
  if (inLayout_) return;
  inLayout_ = true;
  const QSize panel = panel_->size();
  const QSize room = viewport()->size();
  page_->resize(room.expandedTo(panel));
  const QSize page = page_->size();
  QPoint at = rule_ ? rule_(page, panel) : QPoint();
  // Never left of or above the page, where no scroll bar reaches.
  at.setX(std::clamp(at.x(), 0, std::max(0, page.width() - panel.width())));
  at.setY(std::clamp(at.y(), 0, std::max(0, page.height() - panel.height())));
  panel_->move(at);
  inLayout_ = false;
}

QSize PanelView::fillSize(QSize minimum) const {
  const QSize room = size() - QSize(2 * frameWidth(), 2 * frameWidth());
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // A scroll bar along one side takes room from the other, which may bring
  // the second bar: twice settles it.
  QSize shown = room;
  // With room 500x400, a 16-pixel bar and minimum 490x450, the first pass gives 484x400 and the
  // second gives 484x384; the result is then raised to 490x450.
  for (int pass = 0; pass < 2; ++pass) {
    const bool across = minimum.width() > shown.width(), down = minimum.height() > shown.height();
    shown = room - QSize(down ? bar : 0, across ? bar : 0);
  }
  return shown.expandedTo(minimum);
}

PanelView* PanelView::takeIntoPage(QWidget* window, const QString& pageName) {
  auto* page = new QWidget;
  page->setObjectName(pageName);
  page->resize(window->size());
  std::vector<std::pair<QWidget*, bool>> controls;
  for (QObject* o : window->children())
    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) controls.emplace_back(c, c->isHidden());
  for (auto [c, hidden] : controls) {
    const QRect at = c->geometry();
    c->setParent(page);
    c->setGeometry(at);
    c->setHidden(hidden);
  }
  auto* view = new PanelView(window, page);
  view->setGeometry(window->rect());
  return view;
}

QSize PanelView::fillPage(QSize minimum) {
  if (QWidget* w = parentWidget()) setGeometry(w->rect());
  panel_->resize(fillSize(minimum));
  return panel_->size();
}

bool PanelView::eventFilter(QObject* o, QEvent* e) {
  if ((o == viewport() || o == panel_) && e->type() == QEvent::Resize) relayout();
  return QScrollArea::eventFilter(o, e);
}

}  // namespace vkz

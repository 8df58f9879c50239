#include "link/win/linkhooks.h"

#include <QCoreApplication>
#include <QString>

#include "link/eventpump.h"
#include "ui/msgbox.h"

namespace vkz {

void installLinkMessageHook() {
  setLinkMessage([](const std::string& text) {
    MsgBox::show(QString::fromStdString(text), MsgIcon::Critical, MsgButtons::Ok);
  });
}

void installLinkHooks() {
  // The turns a read or a write of the port makes (often inside the poll
  // engine's step) paint and run timers, but leave the user's clicks and
  // keys for the main loop: a click there could open a dialog whose own
  // loop would hold the engine's step until the user closed it.
  setEventPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  installLinkMessageHook();
}

}  // namespace vkz

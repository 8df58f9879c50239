/*
 * Asks the X server directly, over Qt's own xcb connection, about the program's windows; each
 * query is a request plus a blocking reply whose malloc'd buffer a Reply frees. xWindowState joins
 * the window's attributes, its geometry, its origin translated to the root and the frame-extents
 * property. The barrier clears the frame extents of a hidden probe window, asks the window manager
 * for them, and polls until they come back. The first barrier also installs a filter that counts
 * ConfigureNotify per window, which xConfigureNotifies reads. xWorkArea reads the root's work-area
 * property, or falls back to the first screen's size.
 */
#include "xtruth.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace vkz::test {
namespace {

// Null when there is no QGuiApplication or it is not on X11; every public function checks this
// first.
xcb_connection_t* connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// only_if_exists is 1, so a name the server has never interned yields XCB_ATOM_NONE and is not
// created; callers treat that as the property being unset.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name),
                            nullptr),
      &std::free);
  return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit numbers of property `name` of `window` (empty when unset).
std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, const char* name, uint32_t count) {
  const xcb_atom_t a = atom(c, name);
  if (a == XCB_ATOM_NONE) return {};
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, a, XCB_ATOM_CARDINAL, 0, count), nullptr),
      &std::free);
  // A failed request, or data that is not 32-bit CARDINAL, yields an empty vector. count is in
  // 32-bit units, so 4 asks for at most 16 bytes.
  if (!r || r->format != 32 || r->type != XCB_ATOM_CARDINAL) return {};
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  // The length is in bytes, so 16 bytes give 4 numbers.
  return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

xcb_window_t rootOf(xcb_connection_t* c) {
  // Only the first screen's root is used.
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Counts the ConfigureNotify events of every window as the program takes
// them from the X server.
class ConfigureCounter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent with SendEvent, so masking it also counts synthetic notices
    // from the window manager. Returning false leaves every event to Qt.
    if ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY)
      ++counts[reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window];
    return false;
  }
  std::map<xcb_window_t, int> counts;
};

ConfigureCounter& configureCounter() {
  // Created and installed on the first call and never deleted, so counting starts then and lasts
  // for the whole process.
  static ConfigureCounter* counter = [] {
    auto* c = new ConfigureCounter;
    QCoreApplication::instance()->installNativeEventFilter(c);
    return c;
  }();
  return *counter;
}

}  // namespace

std::optional<XWindowState> xWindowState(const QWidget* w) {
  xcb_connection_t* c = connection();
  if (!c || !w || !w->windowHandle()) return std::nullopt;
  const auto window = static_cast<xcb_window_t>(w->winId());
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                           &std::free);
  // Translating (0,0) to the root gives the absolute position even when the window manager has
  // reparented the window into its frame.
  Reply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootOf(c), 0, 0), nullptr),
      &std::free);
  if (!attributes || !geometry || !at) return std::nullopt;
  XWindowState s;
  s.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  s.client = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
  // _NET_FRAME_EXTENTS: left, right, top, bottom.
  const std::vector<uint32_t> e = cardinals(c, window, "_NET_FRAME_EXTENTS", 4);
  // The property is left, right, top, bottom, but QMargins takes left, top, right, bottom. Extents
  // 2,3,20,4 thus give top 20 and right 3.
  if (e.size() == 4)
    s.frame = QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                       static_cast<int>(e[3]));
  return s;
}

bool xWindowManagerBarrier(int guardMs) {
  xcb_connection_t* c = connection();
  if (!c) return false;
  configureCounter();
  const xcb_window_t root = rootOf(c);
  // Created once, never mapped, and reused by every later barrier.
  static xcb_window_t probe = XCB_WINDOW_NONE;
  if (probe == XCB_WINDOW_NONE) {
    probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
  // Without this, a value left by an earlier barrier would end the wait before the window manager
  // had answered this request.
  xcb_delete_property(c, probe, extents);
  xcb_client_message_event_t ask{};
  ask.response_type = XCB_CLIENT_MESSAGE;
  ask.format = 32;
  ask.window = probe;
  ask.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ask));
  xcb_flush(c);
  QDeadlineTimer guard(guardMs);
  // Each pass is a server round trip. processEvents keeps Qt dispatching, and the 2 ms sleep keeps
  // the loop from spinning.
  while (cardinals(c, probe, "_NET_FRAME_EXTENTS", 4).size() != 4) {
    if (guard.hasExpired()) return false;
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  return true;
}

int xConfigureNotifies(const QWidget* w) {
  // Zero before the first barrier, since nothing is counted until then.
  if (!connection() || !w || !w->windowHandle()) return 0;
  const auto& counts = configureCounter().counts;
  const auto it = counts.find(static_cast<xcb_window_t>(w->winId()));
  return it == counts.end() ? 0 : it->second;
}

QRect xWorkArea() {
  xcb_connection_t* c = connection();
  if (!c) return {};
  const xcb_window_t root = rootOf(c);
  const std::vector<uint32_t> a = cardinals(c, root, "_NET_WORKAREA", 4);
  // Only the first four numbers are read: the first desktop's x, y, width and height.
  if (a.size() == 4)
    return QRect(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                 static_cast<int>(a[3]));
  const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  return QRect(0, 0, s->width_in_pixels, s->height_in_pixels);
}

}  // namespace vkz::test

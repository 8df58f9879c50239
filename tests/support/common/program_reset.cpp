/*
 * Puts the program back to a fresh start between tests: steps added with addResetStep run first,
 * in the order added, then the program state is reset and each global setting and hook below is
 * set again.
 */
#include "support/common/program_reset.h"

#include <vector>

#include "base/appdir.h"
#include "base/log.h"
#include "base/numfmt.h"
#include "base/programclock.h"
#include "base/trtext.h"
#include "link/comname.h"
#include "link/deviceidentity.h"
#include "link/eventpump.h"
#include "pdf/qtzpdf.h"
#include "state/programstate.h"

namespace vkz::test {
namespace {
// A function-local static, so steps added from other files' static initializers find the list
// already built; steps are kept and rerun on every reset.
std::vector<std::function<void()>>& steps() {
  static std::vector<std::function<void()>> s;
  return s;
}
}  // namespace

void addResetStep(std::function<void()> step) {
  steps().push_back(std::move(step));
}

void resetProgram() {
  for (const auto& s : steps()) s();
  State().reset();
  setAppDir("");
  setProgramClock({});
  setComFallback(true);
  setDeviceTreeRoot("");
  setDecimalSeparator('.');
  setEventPump(nullptr);
  setLinkMessage(nullptr);
  setLogSink(nullptr);
  setTranslator(nullptr);
  qtzPDF::setDefaultHooks(nullptr, nullptr);
}

}  // namespace vkz::test

/*
 * Reads byte 0 of the meter's replies to writes: an echo of the write's code confirms the write,
 * and a resend reply's byte names the write to send again.
 */
#include "polling/acks.h"

namespace vkz {

std::optional<bool> writeAcknowledged(std::uint8_t code, Payload p) {
  if (p.empty()) return std::nullopt;
  return p[0] == code;
}

std::optional<ResendWrite> resendTarget(Payload p) {
  if (p.empty()) return std::nullopt;
  return resendWrite(p[0]);
}

ResendWrite resendWrite(std::uint8_t code) {
  switch (code) {
    case 0x84:
      return ResendWrite::DoseSettings;
    case 0x85:
      return ResendWrite::Screens;
    case 0x87:
      return ResendWrite::LedAlarm;
    case 0x8A:
      return ResendWrite::Timers1;
    case 0x8B:
      return ResendWrite::Timers2;
    case 0x8C:
      return ResendWrite::Timers3;
    default:
      // Any code not listed above, even another write's, maps to None.
      return ResendWrite::None;
  }
}

}  // namespace vkz

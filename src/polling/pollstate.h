// The polling state, one of the program-wide records (ProgramState): the
// identified meter model, which every model-dependent action reads. The
// download's requests, the waits of the exchanges and the link watchdog's
// counts are the poll engine's own (PollLoop's parts); windows ask the
// engine about them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vkz {

struct PollingState {
  std::string MeterModel;      // model text of the last identification reply ("VKZ 418", "KRD 529")
  std::string PrevMeterModel;  // model text of the identification reply before it
};

// True for the model texts of the two supported meters, "VKZ 418" and
// "KRD 529" (whole, case-sensitive).
inline bool isSupportedModel(std::string_view model) {
  return model == "VKZ 418" || model == "KRD 529";
}

}  // namespace vkz

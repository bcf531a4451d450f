// The receiving end of the inspection transport, for the inspection tool:
// owns the window, found by class and title, that the module's sends reach.
// One thread receives; Interrupt may be called from a signal handler.
#ifndef TALLYHAWK_PLATFORM_MONITOR_LISTENER_H
#define TALLYHAWK_PLATFORM_MONITOR_LISTENER_H

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class InspectionListener {
 public:
  enum class OpenResult {
    kListening,         // the window exists and is ours
    kAlreadyListening,  // another listener owns it; nothing was changed
    kNoPlace,           // the system offers no place for this user's window, or the name does not fit
    kFailed,            // the system refused, or something that is not a window is in the way
  };

  // Throws std::bad_alloc when the listener cannot be made.
  InspectionListener();
  InspectionListener(const InspectionListener&) = delete;
  InspectionListener& operator=(const InspectionListener&) = delete;
  // Closes the window.
  ~InspectionListener();

  // Creates the window with this class and title. A window left behind by a
  // listener that died is replaced; a live one is left alone.
  OpenResult Open(std::u16string_view windowClass, std::u16string_view windowTitle);
  // Waits for the next well-formed message and stores its text; anything
  // else that arrives is skipped. False once interrupted or on a receive
  // failure.
  bool Receive(std::string* text);
  // Makes the current and every later Receive return false. Async-signal-safe.
  void Interrupt();
  // Closes the window; what it leaves in the system is removed only while
  // it is still this listener's.
  void Close();
  // Where the window lives, for messages to the user; empty before Open.
  const std::string& Location() const;

 private:
  struct State;  // the backend's handles, made once with the listener
  const std::unique_ptr<State> state_;
};

}  // namespace platform

#endif

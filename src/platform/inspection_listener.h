// The receiving end of the inspection transport, for the inspection tool:
// owns the window (on POSIX, the socket) that the module's sends reach.
// One thread receives; Interrupt may be called from a signal handler.
#ifndef TALLYHAWK_PLATFORM_INSPECTION_LISTENER_H
#define TALLYHAWK_PLATFORM_INSPECTION_LISTENER_H

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class InspectionListener {
 public:
  enum class OpenResult {
    kListening,         // the window exists and is ours
    kAlreadyListening,  // another listener owns it; nothing was changed
    kNoPlace,           // no private directory, or the name does not fit
    kFailed,            // a system call failed, or a non-socket file is in the way
  };

  InspectionListener();
  InspectionListener(const InspectionListener&) = delete;
  InspectionListener& operator=(const InspectionListener&) = delete;
  // Closes and removes the window.
  ~InspectionListener();

  // Creates the window with this class and title. A window left behind by a
  // listener that died is replaced; a live one is left alone.
  OpenResult Open(std::u16string_view windowClass, std::u16string_view windowTitle);
  // Waits for the next well-formed message and stores its text; malformed
  // datagrams are skipped. False once interrupted or on a receive failure.
  bool Receive(std::string* text);
  // Makes the current and every later Receive return false. Async-signal-safe.
  void Interrupt();
  // Closes the window and removes its socket file (only if it is still ours).
  void Close();
  // Where the window lives, for messages to the user.
  const std::string& Location() const { return location_; }

 private:
  // The backend's open window (on POSIX, the socket and its wake pipe);
  // null while closed.
  struct Native;
  std::unique_ptr<Native> native_;
  std::string location_;
};

}  // namespace platform

#endif

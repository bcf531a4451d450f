// The few libdbus-1 calls the wireless source makes, bound at run time, and
// a private system-bus connection that reads properties through them, each
// call bounded in time.
#ifndef TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_DBUS_H
#define TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_DBUS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::posix::dbus {

struct Connection;
struct Message;
struct Error {
  const char* name;
  const char* message;
  unsigned int flags;
  void* padding;
};
// Larger than libdbus's own iterator, whose contents only libdbus touches.
struct Iter {
  alignas(void*) unsigned char storage[128];
};

struct Api {
  void (*errorInit)(Error*);
  void (*errorFree)(Error*);
  Connection* (*openPrivate)(const char*, Error*);
  uint32_t (*isConnected)(Connection*);
  void (*setExitOnDisconnect)(Connection*, uint32_t);
  void (*connectionClose)(Connection*);
  void (*connectionUnref)(Connection*);
  Message* (*newMethodCall)(const char*, const char*, const char*, const char*);
  uint32_t (*appendArgs)(Message*, int, ...);
  void (*setAutoStart)(Message*, uint32_t);
  Message* (*sendWithReplyAndBlock)(Connection*, Message*, int, Error*);
  void (*messageUnref)(Message*);
  uint32_t (*iterInit)(Message*, Iter*);
  int (*iterArgType)(Iter*);
  void (*iterRecurse)(Iter*, Iter*);
  uint32_t (*iterNext)(Iter*);
  void (*iterGetBasic)(Iter*, void*);
};

// libdbus-1, loaded once and kept; null when it or a function is missing.
const Api* LoadApi();

// A private connection to a bus at `address`, registered with the bus
// (Hello) within `limitMs`; every later call waits at most `limitMs` too.
// Closed on destruction. A lost bus never ends the process. One thread at
// a time.
class SystemBus {
 public:
  static std::unique_ptr<SystemBus> Connect(const Api& api, const std::string& address,
                                            int limitMs);
  ~SystemBus();
  SystemBus(const SystemBus&) = delete;
  SystemBus& operator=(const SystemBus&) = delete;

  // True once a call found the connection closed or timed out: the bus is
  // silent or gone, and the connection should be given up.
  bool Lost() const { return lost_; }

  // Properties of `path`, each nullopt when the call fails or the value has
  // another type.
  std::optional<std::string> GetString(const char* path, const char* iface, const char* name);
  std::optional<std::string> GetPath(const char* path, const char* iface, const char* name);
  std::optional<uint32_t> GetUint32(const char* path, const char* iface, const char* name);
  std::optional<uint8_t> GetByte(const char* path, const char* iface, const char* name);
  std::optional<std::string> GetBytes(const char* path, const char* iface, const char* name);
  std::optional<std::vector<std::string>> GetPaths(const char* path, const char* iface,
                                                   const char* name);
  // A method without arguments that returns an array of object paths.
  std::optional<std::vector<std::string>> CallForPaths(const char* path, const char* iface,
                                                       const char* method);

 private:
  SystemBus(const Api& api, Connection* connection, int limitMs)
      : api_(api), connection_(connection), limitMs_(limitMs) {}
  class Reply;
  Reply Call(Message* request);
  Reply GetProperty(const char* path, const char* iface, const char* name);

  const Api& api_;
  Connection* connection_;
  const int limitMs_;
  bool lost_ = false;
};

}  // namespace platform::posix::dbus

#endif

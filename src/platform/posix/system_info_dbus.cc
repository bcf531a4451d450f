// libdbus-1 bound with dlopen/dlsym, and property reads over a private
// bus connection. Each call waits at most the connection's limit; the bus
// registration is our own Hello call, so it is bounded the same way.
#include "platform/posix/system_info_dbus.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace platform::posix::dbus {
namespace {

// Asks NetworkManager for properties and object paths over one D-Bus connection. LoadApi fills the
// function table, Connect uses it to open and register the connection, and the getters then go
// through GetProperty to Call. Call hands back a Reply, a cursor over the answer from which the
// getters copy their values. A failed call gives an empty Reply, so the getters need no error path
// of their own. The lost_ flag is shared by the calls: once it is set, later ones return without
// touching the bus.
constexpr int kTypeInvalid = 0;
constexpr int kTypeString = 's';
constexpr int kTypePath = 'o';
constexpr int kTypeVariant = 'v';
constexpr int kTypeArray = 'a';
constexpr int kTypeByte = 'y';
constexpr int kTypeUint32 = 'u';
constexpr char kNoReply[] = "org.freedesktop.DBus.Error.NoReply";
constexpr char kDisconnected[] = "org.freedesktop.DBus.Error.Disconnected";
// Bounds both byte arrays and path lists: of 5000 elements the first 4096 are returned and the
// rest are dropped without an error.
constexpr size_t kMaxArray = 4096;
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// The field's own type decides the cast, so its declaration must match the library function's
// signature; dlsym cannot check that.
template <typename F>
bool Bind(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

// Stops at the first missing symbol and leaves the later fields unset, so the table may be used
// only when this returns true.
bool BindAll(void* l, Api& a) {
  return Bind(l, "dbus_error_init", a.errorInit) && Bind(l, "dbus_error_free", a.errorFree) &&
         Bind(l, "dbus_connection_open_private", a.openPrivate) &&
         Bind(l, "dbus_connection_get_is_connected", a.isConnected) &&
         Bind(l, "dbus_connection_set_exit_on_disconnect", a.setExitOnDisconnect) &&
         Bind(l, "dbus_connection_close", a.connectionClose) &&
         Bind(l, "dbus_connection_unref", a.connectionUnref) &&
         Bind(l, "dbus_message_new_method_call", a.newMethodCall) &&
         Bind(l, "dbus_message_append_args", a.appendArgs) &&
         Bind(l, "dbus_message_set_auto_start", a.setAutoStart) &&
         Bind(l, "dbus_connection_send_with_reply_and_block", a.sendWithReplyAndBlock) &&
         Bind(l, "dbus_message_unref", a.messageUnref) &&
         Bind(l, "dbus_message_iter_init", a.iterInit) &&
         Bind(l, "dbus_message_iter_get_arg_type", a.iterArgType) &&
         Bind(l, "dbus_message_iter_recurse", a.iterRecurse) &&
         Bind(l, "dbus_message_iter_next", a.iterNext) &&
         Bind(l, "dbus_message_iter_get_basic", a.iterGetBasic);
}

}  // namespace

// The outcome of the first call is kept, failure included, so a missing library is not searched
// for again. The handle is not closed after success because the table points into the library.
const Api* LoadApi() {
  static std::once_flag once;
  static Api api{};
  static bool complete = false;
  std::call_once(once, [] {
    void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    complete = library && BindAll(library, api);
  });
  return complete ? &api : nullptr;
}

// Owns one reply message; `at` points at its first value, or inside it.
class SystemBus::Reply {
 public:
  // A null message, or one without arguments, leaves valid_ false; Is then fails for every type
  // and the readers return nothing.
  Reply(const Api& api, Message* message) : api_(api), message_(message) {
    valid_ = message_ && api_.iterInit(message_, &at);
  }
  ~Reply() {
    if (message_) api_.messageUnref(message_);
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  Reply(Reply&& other) noexcept : api_(other.api_), message_(other.message_), valid_(other.valid_) {
    at = other.at;
    // The moved-from reply gives up the message, so it is unreferenced once.
    other.message_ = nullptr;
    other.valid_ = false;
  }

  bool Is(int type) { return valid_ && api_.iterArgType(&at) == type; }
  // Steps into the container (variant or array) at the current position.
  bool Enter(int type) {
    if (!Is(type)) return false;
    // The inner iterator replaces the outer one, so there is no way back out of a container.
    Iter inner;
    api_.iterRecurse(&at, &inner);
    at = inner;
    return true;
  }
  // Does not look at valid_, so call it only after a value has been read at the current position.
  bool Next() { return api_.iterNext(&at) != 0; }
  std::optional<std::string> Text(int type) {
    if (!Is(type)) return std::nullopt;
    const char* text = nullptr;
    api_.iterGetBasic(&at, &text);
    // The text belongs to the message, so it is copied before the Reply, often a temporary,
    // releases it.
    return text ? std::optional<std::string>(text) : std::nullopt;
  }
  // T must have the width of the D-Bus type, as the library writes straight into it: uint8_t for
  // 'y', uint32_t for 'u'.
  template <typename T>
  std::optional<T> Basic(int type) {
    if (!Is(type)) return std::nullopt;
    T value{};
    api_.iterGetBasic(&at, &value);
    return value;
  }

  Iter at;

 private:
  const Api& api_;
  Message* message_;
  bool valid_ = false;
};

std::unique_ptr<SystemBus> SystemBus::Connect(const Api& api, const std::string& address,
                                              int limitMs) {
  Error error;
  api.errorInit(&error);
  Connection* connection = api.openPrivate(address.c_str(), &error);
  api.errorFree(&error);
  if (!connection) return nullptr;
  api.setExitOnDisconnect(connection, 0);
  // Owned from here on, so a failed Hello still closes and releases the connection.
  std::unique_ptr<SystemBus> bus(new SystemBus(api, connection, limitMs));
  // A bus expects Hello before any other message and answers with the connection's unique name, a
  // string.
  Message* hello = api.newMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "Hello");
  const bool registered = bus->Call(hello).Is(kTypeString);
  return registered && !bus->Lost() ? std::move(bus) : nullptr;
}

SystemBus::~SystemBus() {
  // libdbus requires a private connection to be closed before its last reference goes.
  api_.connectionClose(connection_);
  api_.connectionUnref(connection_);
}

// Takes over the caller's reference to the request and releases it on each path. A null request,
// from a failed allocation, gives an empty Reply.
SystemBus::Reply SystemBus::Call(Message* request) {
  if (!request) return Reply(api_, nullptr);
  // A silent bus costs one limit in total: with a limit of 500 ms, ten reads take about 500 ms,
  // not 5000.
  if (lost_) {
    api_.messageUnref(request);
    return Reply(api_, nullptr);
  }
  // A service that is not running makes the call fail; the bus does not start it.
  api_.setAutoStart(request, 0);
  Error error;
  api_.errorInit(&error);
  Message* reply = api_.sendWithReplyAndBlock(connection_, request, limitMs_, &error);
  // Other errors, such as an unknown property, leave the connection usable for the next call. The
  // name is compared before errorFree releases it.
  if (!reply && error.name &&
      (std::strcmp(error.name, kNoReply) == 0 || std::strcmp(error.name, kDisconnected) == 0))
    lost_ = true;
  if (!api_.isConnected(connection_)) lost_ = true;
  api_.errorFree(&error);
  api_.messageUnref(request);
  return Reply(api_, reply);
}

SystemBus::Reply SystemBus::GetProperty(const char* path, const char* iface, const char* name) {
  Message* request = api_.newMethodCall("org.freedesktop.NetworkManager", path, kProperties, "Get");
  // The library takes the address of each string pointer, and kTypeInvalid ends the argument list.
  if (request && !api_.appendArgs(request, kTypeString, &iface, kTypeString, &name, kTypeInvalid)) {
    api_.messageUnref(request);
    request = nullptr;
  }
  Reply reply = Call(request);
  // Get wraps the value in a variant; stepping inside leaves the getters at the value itself.
  if (!reply.Enter(kTypeVariant)) return Reply(api_, nullptr);
  return reply;
}

std::optional<std::string> SystemBus::GetString(const char* path, const char* iface,
                                                const char* name) {
  return GetProperty(path, iface, name).Text(kTypeString);
}

std::optional<std::string> SystemBus::GetPath(const char* path, const char* iface,
                                              const char* name) {
  return GetProperty(path, iface, name).Text(kTypePath);
}

std::optional<uint32_t> SystemBus::GetUint32(const char* path, const char* iface,
                                             const char* name) {
  return GetProperty(path, iface, name).Basic<uint32_t>(kTypeUint32);
}

std::optional<uint8_t> SystemBus::GetByte(const char* path, const char* iface, const char* name) {
  return GetProperty(path, iface, name).Basic<uint8_t>(kTypeByte);
}

std::optional<std::string> SystemBus::GetBytes(const char* path, const char* iface,
                                               const char* name) {
  Reply reply = GetProperty(path, iface, name);
  if (!reply.Enter(kTypeArray)) return std::nullopt;
  std::string bytes;
  while (bytes.size() < kMaxArray) {
    const std::optional<uint8_t> byte = reply.Basic<uint8_t>(kTypeByte);
    // Inside an empty array there is no byte to read, so the result is an empty string, while a
    // property of another type gives nullopt.
    if (!byte) break;
    bytes.push_back(static_cast<char>(*byte));
    if (!reply.Next()) break;
  }
  return bytes;
}

namespace {

template <typename R>
std::optional<std::vector<std::string>> ReadPaths(R& reply) {
  if (!reply.Enter(kTypeArray)) return std::nullopt;
  std::vector<std::string> paths;
  while (paths.size() < kMaxArray) {
    std::optional<std::string> path = reply.Text(kTypePath);
    if (!path) break;
    paths.push_back(std::move(*path));
    if (!reply.Next()) break;
  }
  return paths;
}

}  // namespace

std::optional<std::vector<std::string>> SystemBus::GetPaths(const char* path, const char* iface,
                                                            const char* name) {
  Reply reply = GetProperty(path, iface, name);
  return ReadPaths(reply);
}

std::optional<std::vector<std::string>> SystemBus::CallForPaths(const char* path,
                                                                const char* iface,
                                                                const char* method) {
  // A method's reply holds the array directly, without the variant of a property, so ReadPaths can
  // start on it at once.
  Reply reply =
      Call(api_.newMethodCall("org.freedesktop.NetworkManager", path, iface, method));
  return ReadPaths(reply);
}

}  // namespace platform::posix::dbus

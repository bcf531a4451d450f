// The shortest correct host: a GLib main loop that pumps the reporter's
// timers, one window with a page and three elements, and a report channel
// that prints every event. It clicks the first tile once the page entry has
// been delivered and quits once the click has.
#include <glib-unix.h>
#include <glib.h>
#include <tallyhawk/tallyhawk.h>

#include <cstdio>
#include <string>
#include <vector>

// A window, page or element. The objects live as long as main(), so the
// reference count is kept by the rules but never frees anything.
struct Node final : IHostElement {
  std::u16string name, pageId, elementId, uniqueId, params;
  RECT rect;
  std::vector<Node*> children;
  Node* next = nullptr;  // next sibling
  LONG windowId = 0, pageStep = 0, click = 0, exposure = 0, exposureEnd = 0, creates = 0, skip = 0;
  ULONG refs = 1;

  Node(std::u16string n, RECT r, std::u16string pgid, std::u16string eid, std::u16string p)
      : name(n), pageId(pgid), elementId(eid), params(p), rect(r) {}
  void Add(Node* child) {
    if (!children.empty()) children.back()->next = child;
    children.push_back(child);
  }
  static HRESULT Text(const std::u16string& s, BSTR* out) {
    *out = SysAllocString(s.c_str());  // the caller frees it
    return S_OK;
  }
  static HRESULT Ref(Node* node, IHostElement** out) {
    if (node) node->AddRef();  // the caller releases it
    *out = node;
    return node ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IHostElement) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IHostElement*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* out) override { return Text(name, out); }
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** out) override { return Ref(next, out); }
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** out) override {
    return Ref(children.empty() ? nullptr : children.front(), out);
  }
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* out) override { *out = 0; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* out) override { *out = 1; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* out) override { return Text(pageId, out); }
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR v) override { pageId = v ? v : u""; return S_OK; }
  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetRect(RECT* out) override { *out = rect; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* out) override { *out = windowId; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* out) override { *out = 0; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG* out) override { *out = pageStep; return S_OK; }
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG v) override { pageStep = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR, LONG_PTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ClearParams() override { params.clear(); return S_OK; }
  HRESULT STDMETHODCALLTYPE GetParams(BSTR* out) override { return Text(params, out); }
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* out) override { *out = click; return S_OK; }
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG v) override { click = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* out) override { *out = exposure; return S_OK; }
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG v) override { exposure = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* out) override {
    *out = exposureEnd;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG v) override { exposureEnd = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* out) override { return Text(uniqueId, out); }
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR v) override { uniqueId = v ? v : u""; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR* out) override { return Text(elementId, out); }
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR v) override { elementId = v ? v : u""; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* out) override { *out = creates; return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG v) override { creates = v; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* out) override { *out = skip; return S_OK; }
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG v) override { skip = v; return S_OK; }
};

// The UI framework's event source: keeps the reporter's sink and fires into it.
struct Framework final : IHostFramework {
  IJWZRReportEvt* sink = nullptr;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SubscribeEvents(REFIID iid, REFIID, LONG, IUnknown* s) override {
    return s->QueryInterface(iid, reinterpret_cast<void**>(&sink));  // our reference
  }
  HRESULT STDMETHODCALLTYPE UnsubscribeEvents(REFIID, REFIID) override {
    if (sink) sink->Release();
    sink = nullptr;
    return S_OK;
  }
  void Fire(LONG kind, IHostElement* object) {
    if (sink) sink->OnZRReport(kind, object, 0, 0);
  }
};

// A string provider for the main-window list.
struct Text final : IStringProvider {
  const char16_t* text;
  explicit Text(const char16_t* t) : text(t) {}
  HRESULT STDMETHODCALLTYPE GetValue(BSTR* out) override {
    *out = SysAllocString(text);  // the reporter frees it
    return S_OK;
  }
};

GMainLoop* loop;
Framework framework;
Node tile1(u"tile1", {20, 320, 320, 480}, u"", u"tile", u"pgid=home&pos=1");

gboolean ClickTile(void*) {
  framework.Fire(TALLYHAWK_EVENT_ELEMENT_CLICKED, &tile1);
  return G_SOURCE_REMOVE;
}
gboolean Quit(void*) {
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}
gboolean RunTimers(int, GIOCondition, void*) {
  Ko_RunDueTimers();
  return G_SOURCE_CONTINUE;
}

// Runs on the reporter's worker thread: print, and hand decisions back to
// the UI thread, the only one that may call the reporter.
struct Channel final : IReportChannel {
  HRESULT STDMETHODCALLTYPE Report(BSTR name, IIterable* params, LONG) override {
    std::string event(name, name + SysStringLen(name));  // the reporter's names are ASCII
    std::string line = event;
    IIterator* it = params->Begin();
    IIterator* end = params->End();
    for (; it->NotEqual(end); it->Next()) line += std::string(" ") + it->Key() + "=" + it->Value();
    it->Release();
    end->Release();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (event == "zr_pgin") g_idle_add(ClickTile, nullptr);
    if (event == "zr_clck") g_idle_add(Quit, nullptr);
    return S_OK;
  }
};

int main() {
  Node window(u"main", {0, 0, 1280, 800}, u"", u"", u"");
  Node home(u"home", {0, 0, 1280, 800}, u"home", u"", u"");  // a page: a page id, no element id
  Node tile2(u"tile2", {340, 320, 640, 480}, u"", u"tile", u"pgid=home&pos=2");
  Node tile3(u"tile3", {660, 320, 960, 480}, u"", u"tile", u"pgid=home&pos=3");
  window.windowId = 1;
  window.Add(&home);
  for (Node* tile : {&tile1, &tile2, &tile3}) home.Add(tile);

  Channel channel;
  Text mainWindows(u";main;");
  ITallyhawk* reporter = Ko_GetTallyhawk();  // on the UI thread, which owns its timers
  if (!reporter) return 1;
  reporter->SetReportChannel(&channel);
  reporter->SetMainWindowListProvider(&mainWindows);
  reporter->AttachHostFramework(&framework);
  g_unix_fd_add(Ko_TimerFd(), G_IO_IN, RunTimers, nullptr);

  loop = g_main_loop_new(nullptr, FALSE);
  framework.Fire(TALLYHAWK_EVENT_WINDOW_REGISTERED, &window);
  framework.Fire(TALLYHAWK_EVENT_WINDOW_SHOWN, &window);  // the first scan follows in a second
  g_timeout_add_seconds(10, Quit, nullptr);  // in case an event never comes
  g_main_loop_run(loop);

  reporter->DetachHostFramework(&framework);
  return reporter->WaitForDelivery(2000) == S_OK ? 0 : 1;
}

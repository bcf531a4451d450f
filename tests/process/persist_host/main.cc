// A host process for the persistence test: it loads the module, reports a
// number of clicks, optionally detaches (which writes the settings file) and
// prints each delivered "zr_seqid" and "zr_seqtime".
//
//   persist_host <settings dir> <events> <detach: 0|1>
#include <tallyhawk/tallyhawk.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

class Channel final : public IReportChannel {
 public:
  HRESULT STDMETHODCALLTYPE Report(BSTR, IIterable* params, LONG) override {
    std::string seqid, seqtime;
    IIterator* it = params->Begin();
    IIterator* end = params->End();
    for (; it->NotEqual(end); it->Next()) {
      const std::string key = it->Key();
      if (key == "zr_seqid") seqid = it->Value();
      if (key == "zr_seqtime") seqtime = it->Value();
    }
    it->Release();
    end->Release();
    std::lock_guard<std::mutex> guard(lock);
    lines.push_back(seqid + " " + seqtime);
    return S_OK;
  }
  std::mutex lock;
  std::vector<std::string> lines;
};

class BaseName final : public IStringProvider {
 public:
  HRESULT STDMETHODCALLTYPE GetValue(BSTR* value) override {
    *value = SysAllocString(u"persist");
    return S_OK;
  }
};

class Pairs final : public IIterable {
 public:
  void STDMETHODCALLTYPE Release() override {}
  IIterator* STDMETHODCALLTYPE Begin() override { return new At(false); }
  IIterator* STDMETHODCALLTYPE End() override { return new At(true); }
  uint32_t STDMETHODCALLTYPE Size() override { return 0; }
  bool STDMETHODCALLTYPE Contains(const char*) override { return false; }

 private:
  class At final : public IIterator {
   public:
    explicit At(bool end) : end_(end) {}
    void STDMETHODCALLTYPE Release() override { delete this; }
    IIterator* STDMETHODCALLTYPE Clone() override { return new At(end_); }
    void STDMETHODCALLTYPE Next() override { end_ = true; }
    bool STDMETHODCALLTYPE NotEqual(IIterator*) override { return !end_; }
    const char* STDMETHODCALLTYPE Key() override { return ""; }
    const char* STDMETHODCALLTYPE Value() override { return ""; }

   private:
    bool end_;
  };
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: persist_host <settings dir> <events> <detach: 0|1>\n");
    return 2;
  }
  setenv("XDG_CONFIG_HOME", argv[1], 1);
  const int events = std::atoi(argv[2]);
  const bool detach = std::atoi(argv[3]) != 0;

  static Channel channel;
  static BaseName baseName;
  ITallyhawk* reporter = Ko_GetTallyhawk();
  if (!reporter) return 1;
  reporter->SetReportChannel(&channel);
  reporter->SetSettingsFileNameProvider(&baseName);
  Pairs pairs;
  BSTR name = SysAllocString(u"zr_clck");
  for (int i = 0; i < events; ++i) reporter->ReportElementEvent(name, &pairs);
  SysFreeString(name);
  reporter->WaitForDelivery(10000);
  if (detach) reporter->DetachHostFramework(nullptr);
  std::lock_guard<std::mutex> guard(channel.lock);
  for (const std::string& line : channel.lines) std::printf("seq %s\n", line.c_str());
  return 0;
}

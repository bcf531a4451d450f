// A minimal host: links the installed module and reaches both objects.
#include <tallyhawk/tallyhawk.h>

#include <cstdio>

int main() {
  ITallyhawk* reporter = Ko_GetTallyhawk();
  IReportWindowMgr* windows = Ko_GetReportWindowMgr();
  if (!reporter || !windows || reporter != Ko_GetTallyhawk()) return 1;
  BSTR name = SysAllocString(u"k");
  BSTR value = SysAllocString(u"v");
  const HRESULT status = reporter->SetCustomParam(name, value);
  SysFreeString(name);
  SysFreeString(value);
  LONG count = -1;
  windows->GetWindowCount(&count);
  std::printf("status=%d windows=%d\n", static_cast<int>(status), static_cast<int>(count));
  return status == S_OK && count == 0 ? 0 : 1;
}

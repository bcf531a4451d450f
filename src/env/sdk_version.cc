// The "zr_sdkversion" provider: the version the platform reads from the
// file that holds this module, kept once it is known.
#include "env/settings_path.h"
#include "env/system_info.h"
#include "env/system_param_providers.h"

namespace env {

std::u16string SdkVersionValue() {
  return Kept(State().providers.sdkVersion,
              [] { return GetFileVersionString(GetModulePath(ModuleKind::Reporter)); });
}

}  // namespace env

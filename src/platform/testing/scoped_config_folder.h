// Points the configuration folder at a test's own folder for the lifetime
// of the object; every other file call goes to the installed file system.
// The same on every platform, where the system's folder comes from the
// environment ($XDG_CONFIG_HOME) or from the system (the roaming
// application-data folder). Not for use while other threads use the files.
#ifndef TALLYHAWK_PLATFORM_TESTING_SCOPED_CONFIG_FOLDER_H
#define TALLYHAWK_PLATFORM_TESTING_SCOPED_CONFIG_FOLDER_H

#include <string>
#include <utility>

#include "platform/testing/forwarding.h"
#include "platform/testing/scoped_install.h"
#include "platform/text.h"

namespace platform {

class ScopedConfigFolder {
 public:
  explicit ScopedConfigFolder(const std::string& folder) : files_(Utf8ToUtf16(folder)) {}

 private:
  class Files : public ForwardingFiles {
   public:
    explicit Files(std::u16string folder) : folder_(std::move(folder)) {}
    std::u16string ConfigFolder() override { return folder_; }

   private:
    std::u16string folder_;
  };
  Files files_;
  ScopedFiles installed_{files_};
};

}  // namespace platform

#endif

// For tests: a folder of a volume that has neither an exchange nor a
// no-replace rename nor hard links: an exFAT volume through FUSE
// (ExfatFolder) or the FUSE pass-through (NameLimitFolder, whose created
// files cannot be read back with `createWriteOnly`), mounted for the life
// of the object in the scratch folder. Ready() is false and Reason()
// says why where it cannot be mounted here.
#pragma once

#include <memory>
#include <string>

#include "platform/tests/helpers/exfat_folder.h"
#include "platform/tests/helpers/name_limit_folder.h"

class NoExchangeFolder {
  public:
    NoExchangeFolder(const std::string& scratch, bool exfat, bool createWriteOnly = false) {
        if (exfat)
            exfat_ = std::make_unique<ExfatFolder>(scratch);
        else
            passThrough_ = std::make_unique<NameLimitFolder>(scratch, createWriteOnly);
    }

    bool Ready() const { return exfat_ ? exfat_->Ready() : passThrough_->Ready(); }
    const std::string& Reason() const { return exfat_ ? exfat_->Reason() : passThrough_->Reason(); }
    const std::string& Path() const { return exfat_ ? exfat_->Path() : passThrough_->Path(); }

  private:
    std::unique_ptr<ExfatFolder> exfat_;
    std::unique_ptr<NameLimitFolder> passThrough_;
};

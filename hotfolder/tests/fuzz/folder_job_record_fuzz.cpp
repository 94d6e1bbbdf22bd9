// libFuzzer entry point over the folder job's records (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang): any bytes as the text of a folder's
// record and of a destination's delivery record. The seeds in
// folder_job_record_corpus/ are replayed by test_hotfolder in every build.
#include <cstdint>
#include <string>

#include "hotfolder/folder_job_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FolderJobRecord record;
    DeliveryRecord delivery;
    std::string why;
    ParseFolderJobRecord(text, record, why);
    ParseDeliveryRecord(text, delivery, why);
    return 0;
}

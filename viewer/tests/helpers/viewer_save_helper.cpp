// A save of the viewer in a process of its own, for the tests that end a
// save with SIGKILL at a step of its placement (the save's test gates,
// platform::kSaveTakenOutTestGate): the photo is read and written by the
// viewer's image code, as the file the user agreed to replace under the
// name stands now (CImageHelper::SaveImageFileAsAgreed).
// Usage: viewer_save_helper <photo> <path to save to>
// Exit code: 0 saved, 1 not saved (the reason on standard error), 2 wrong
// arguments.
#include <cstdio>
#include <string>

#include "inifile/ini_file.h"
#include "platform/files/file_services.h"
#include "viewer/driver/image_helper.h"
#include "viewer/tests/support/image_record_holder.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    CImageHelper helper;
    viewer_testing::ImageRecordHolder image;
    if (helper.LoadImageFile(Utf8ToWide(argv[1]).c_str(), 0, *image) != 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], WideToUtf8(helper.GetErrorText()).c_str());
        return 1;
    }
    // Room for the extension a save may add.
    std::u16string path = Utf8ToWide(argv[2]);
    path.resize(path.size() + 16, u'\0');
    const platform::ExistingFile agreed = platform::ExistingFileAt(argv[2]);
    if (helper.SaveImageFileAsAgreed(path.data(), path.size(), *image, agreed) != 0) {
        std::fprintf(stderr, "cannot save %s: %s\n", argv[2], WideToUtf8(helper.GetErrorText()).c_str());
        return 1;
    }
    return 0;
}

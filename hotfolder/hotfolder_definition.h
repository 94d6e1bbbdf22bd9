// Hot-folder definitions and the file that keeps them ("Sorvane.xml"): which
// folder is watched, when its contents count as complete, where results go
// and how the job treats the sources. The file is UTF-8 XML with a products
// root holding one product element per definition.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hotfolder/xml_document.h"

// The version the writer puts into the products element.
constexpr const char16_t* kHotfolderFileVersion = u"3.0";
// Destination trigger read for definitions that name neither a destination
// trigger nor a destination marker.
constexpr const char16_t* kDefaultDestTrigger = u"zirida.ready";

// One hot folder; fields are named after the elements of the file.
struct HotfolderDefinition {
    std::u16string name;
    std::u16string hotfolder;       // folder, or folder plus a wildcard file pattern
    std::u16string source_trigger;  // trigger file marking a sub-folder complete
    std::u16string source_marker;   // busy marker of sub-folders being filled
    std::u16string destination;
    std::u16string dest_trigger;
    std::u16string dest_marker;
    std::u16string parameters;  // enhancement parameter file
    std::u16string datatype;    // "PDF" or the supported image types
    int32_t overwrite_destination = 1;
    int32_t idle_secs = 60;
    int32_t batch_size = 16;
    int32_t enabled = 1;             // only the low byte counts
    int32_t handle_unsupported = 0;  // 0 move to destination, 1 delete, 2 leave
};

// The opened definitions file. A missing file is created holding an empty
// products element of the current version, so the first save succeeds.
class CHotfolderConfigFile {
  public:
    explicit CHotfolderConfigFile(const std::string& path);

    bool IsLoaded() const { return loaded_; }
    // The "Vers" value last read; empty for the oldest format.
    const std::u16string& Version() const { return version_; }
    // Appends one new definition per product element; nothing when the file
    // did not load or has a version this program does not know. Always true.
    bool ReadDefinitions(std::vector<std::unique_ptr<HotfolderDefinition>>& definitions);
    // Replaces the products element by the given definitions. False, leaving
    // the document as it was, when it did not load, when its root is not a
    // products element, or when that element has an unknown version (its
    // definitions were never read and would be lost).
    bool WriteDefinitions(const std::vector<std::unique_ptr<HotfolderDefinition>>& definitions);
    // Writes the document to its path; true on success.
    bool Save();

    const CXmlDocument& Document() const { return document_; }

  private:
    std::string path_;
    bool loaded_ = false;
    CXmlDocument document_;
    std::u16string version_;
};

// True for the versions whose definitions are read: empty, "2.0", "3.0".
bool IsKnownHotfolderFileVersion(const std::u16string& version);

// Reading, normalising and writing hot-folder definitions.
#include "hotfolder/hotfolder_definition.h"

#include <sys/stat.h>

#include <cerrno>

#include "hotfolder/sorvane_settings.h"

namespace {

// The empty definitions file written on first run, as the writer lays it out.
constexpr const char16_t* kEmptyFile = u"<products Vers=\"3.0\"/>\r\n";

// Decimal number as the file stores it: leading blanks and one sign allowed,
// digits up to the first other character; nothing usable gives 0.
int32_t ParseNumber(const std::u16string& text) {
    // Leading spaces, tabs, CR and LF are skipped; for " -42x" the loop passes one blank, the sign
    // makes the value negative, the digits 4 and 2 give 42, and the 'x' stops the scan, so the
    // result is -42.
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // The magnitude stops at INT32_MAX + 1, so a long digit run cannot overflow int64_t.
        // Negated, that is exactly INT32_MIN: "-2147483648" gives INT32_MIN, and "99999999999" is
        // clamped below to INT32_MAX.
        if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A non-empty marker without any '*' gets one at its end, so "busy" becomes "busy*". "b*x" keeps
// its star where it is, and an empty marker stays empty, so an unset marker stays unset.
void AppendStar(std::u16string& marker) {
    if (!marker.empty() && marker.find(u'*') == std::u16string::npos) marker += u'*';
}

// Reads one product element (the document is positioned inside it).
std::unique_ptr<HotfolderDefinition> ReadProduct(CXmlDocument& doc, bool oldestFormat) {
    auto def = std::make_unique<HotfolderDefinition>();
    // Each child element of the product is visited in turn. Unknown names are ignored, and a
    // repeated element overwrites the value read before it.
    while (doc.FindElement(nullptr)) {
        const std::u16string name = doc.GetElementName();
        const std::u16string text = doc.GetElementText(doc.Current());
        if (name == u"name") {
            def->name = text;
        } else if (name == u"hotfolder") {
            def->hotfolder = text;
        } else if (name == u"destination") {
            def->destination = text;
        } else if (name == u"parameters") {
            def->parameters = text;
        } else if (name == u"datatype") {
            def->datatype = text;
        } else if (oldestFormat) {
            if (name == u"trigger") def->source_trigger = text;
            if (name == u"destprefix") def->dest_marker = text;
        } else if (name == u"source_trigger") {
            def->source_trigger = text;
        } else if (name == u"source_marker") {
            def->source_marker = text;
        } else if (name == u"dest_trigger") {
            def->dest_trigger = text;
        } else if (name == u"dest_marker") {
            def->dest_marker = text;
        } else if (name == u"overwrite_destination") {
            // Only the exact text "Yes" gives 1; "yes", "No" or an empty text give 0.
            def->overwrite_destination = text == u"Yes" ? 1 : 0;
        } else if (name == u"idle_secs") {
            def->idle_secs = ParseNumber(text);
        } else if (name == u"batch_size") {
            def->batch_size = ParseNumber(text);
        } else if (name == u"enabled") {
            // Only a value of exactly 1 enables the definition; "2" or a missing number give 0.
            def->enabled = ParseNumber(text) == 1 ? 1 : 0;
        } else if (name == u"handle_unsupported") {
            const int32_t value = ParseNumber(text);
            // The value is clamped to 0..2: "5" gives 2, "-1" gives 0, and text without digits
            // gives 0.
            def->handle_unsupported = value < 0 ? 0 : (value > 2 ? 2 : value);
        }
    }
    // Any datatype other than exactly "PDF", the empty one included, becomes the image types.
    if (def->datatype != u"PDF") def->datatype = kSorvaneImageTypes;
    // An unnamed definition takes its hotfolder text as its name.
    if (def->name.empty()) def->name = def->hotfolder;
    // Only the newer formats get the default destination trigger and starred markers. The trigger
    // test runs first, but AppendStar never changes whether a marker is empty, so the order does
    // not affect it.
    if (!oldestFormat) {
        if (def->dest_marker.empty() && def->dest_trigger.empty()) def->dest_trigger = kDefaultDestTrigger;
        AppendStar(def->dest_marker);
        AppendStar(def->source_marker);
    }
    return def;
}

// A path counts as present unless stat fails with ENOENT. A file that exists but cannot be
// examined, for example because of a permission error, is therefore loaded rather than replaced by
// the empty file.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

bool IsKnownHotfolderFileVersion(const std::u16string& version) {
    // An empty version is the oldest format.
    return version.empty() || version == u"2.0" || version == u"3.0";
}

CHotfolderConfigFile::CHotfolderConfigFile(const std::string& path) : path_(path) {
    if (!FileExists(path)) {
        // The new file is written at once. loaded_ is true only when both the text and the save
        // succeed, and the save is not tried if SetText fails.
        loaded_ = document_.SetText(kEmptyFile) && document_.Save(path_);
        return;
    }
    loaded_ = document_.Load(path);
}

bool CHotfolderConfigFile::ReadDefinitions(std::vector<std::unique_ptr<HotfolderDefinition>>& definitions) {
    // Without a loaded document nothing is appended and the result is still true; IsLoaded tells
    // the two cases apart.
    if (!loaded_) return true;
    document_.Rewind();
    if (!document_.FindElement(u"products")) return true;
    version_ = document_.GetAttribute(document_.Current(), u"Vers");
    // With an unknown version, or a products element that has no children, nothing is read.
    // version_ still holds the value just read, so Version() reports it.
    if (!IsKnownHotfolderFileVersion(version_) || !document_.EnterElement()) return true;
    const bool oldestFormat = version_.empty();
    while (document_.FindElement(u"product")) {
        // A product element with no children gives the same result ReadProduct would for it:
        // defaults, the image types, and in the newer formats the default destination trigger.
        if (!document_.EnterElement()) {
            // An empty product element: a definition of defaults only.
            auto def = std::make_unique<HotfolderDefinition>();
            def->datatype = kSorvaneImageTypes;
            if (!oldestFormat) def->dest_trigger = kDefaultDestTrigger;
            definitions.push_back(std::move(def));
            continue;
        }
        definitions.push_back(ReadProduct(document_, oldestFormat));
        // The cursor must leave the product before the search for its next sibling.
        document_.LeaveElement();
    }
    document_.LeaveElement();
    return true;
}

bool CHotfolderConfigFile::WriteDefinitions(
    const std::vector<std::unique_ptr<HotfolderDefinition>>& definitions) {
    if (!loaded_) return false;
    document_.Rewind();
    // Writing needs the first element to be products, which is stricter than reading, where
    // FindElement searches for products by name. The checks run before anything changes, so a
    // failure leaves the document untouched.
    if (!document_.FindElement(nullptr)) return false;
    if (document_.GetElementName() != u"products") return false;
    if (!IsKnownHotfolderFileVersion(document_.GetAttribute(document_.Current(), u"Vers"))) return false;
    // The whole old root goes, together with any element the writer does not emit, such as the
    // oldest format's trigger and destprefix. Their values are written again only under the new
    // names.
    document_.RemoveElement();
    // The document now has no element: the new root goes to its end.
    document_.Rewind();
    document_.AppendElement(u"products", nullptr, 0);
    // Every write stamps the current version, so an oldest-format or 2.0 file becomes 3.0 here.
    document_.SetAttribute(document_.Current(), u"Vers", kHotfolderFileVersion);
    document_.EnterElement();
    // Each definition becomes one product with fourteen children in a fixed order; empty strings
    // are still written as elements.
    for (const auto& def : definitions) {
        document_.AppendElement(u"product", nullptr, 0);
        document_.EnterElement();
        document_.AppendElement(u"name", def->name.c_str(), 0);
        document_.AppendElement(u"hotfolder", def->hotfolder.c_str(), 0);
        document_.AppendElement(u"destination", def->destination.c_str(), 0);
        document_.AppendElement(u"source_trigger", def->source_trigger.c_str(), 0);
        document_.AppendElement(u"source_marker", def->source_marker.c_str(), 0);
        document_.AppendElement(u"parameters", def->parameters.c_str(), 0);
        document_.AppendElement(u"datatype", def->datatype.c_str(), 0);
        document_.AppendElement(u"dest_trigger", def->dest_trigger.c_str(), 0);
        document_.AppendElement(u"dest_marker", def->dest_marker.c_str(), 0);
        // Any value other than 1 is written as "No", which reads back as 0.
        document_.AppendElement(u"overwrite_destination", def->overwrite_destination == 1 ? u"Yes" : u"No",
                                0);
        document_.AppendNumberElement(u"idle_secs", def->idle_secs, 0);
        document_.AppendNumberElement(u"batch_size", def->batch_size, 0);
        document_.AppendNumberElement(u"enabled", def->enabled, 0);
        document_.AppendNumberElement(u"handle_unsupported", def->handle_unsupported, 0);
        document_.LeaveElement();
    }
    document_.LeaveElement();
    // Only the document in memory changes; Save writes it to disk.
    version_ = kHotfolderFileVersion;
    return true;
}

bool CHotfolderConfigFile::Save() { return loaded_ && document_.Save(path_); }

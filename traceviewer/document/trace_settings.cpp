// Reading and writing of the settings file in its archive encoding.
#include "trace_settings.h"

#include <sstream>

#include "receiver/trace_output.h"
#include "set_archive.h"
#include "zcom_memory_stream.h"
#include "zcom_older/zcom_older_container.h"

namespace {

// The first header carries this name; Load uses it to tell the archive layouts apart from the
// oldest three-string layout.
const char kDocumentClass[] = "CQuillwatchDoc";
const char kColorClass[] = "CCategoryColor";
// Field 22 carries this name whatever the file output writes to.
const char kLegacyLogName[] = "Trace.log";

// The container is serialised in the zcom older binary form into a memory stream, and its bytes
// are appended with no length prefix. The reader must therefore find the end from the container
// data itself.
void WriteContainer(CSetArchiveWriter& out, const ZcomContainer& container) {
    ZcomMemoryStream stream;
    zcom_older::WriteBinary(stream, container);
    out.WriteBytes(stream.GetData(), stream.GetLength());
}

// Copies everything left into a stream and parses one container from it. It then skips exactly the
// bytes the parser consumed, so the next field starts right after the container. Returns false at
// once if the reader has already failed.
bool ReadContainer(CSetArchiveReader& in, ZcomContainer& container) {
    ZcomMemoryStream stream;
    if (in.Failed() || !stream.Write(in.Current(), uint32_t(in.Left()))) return false;
    if (!zcom_older::ReadBinary(stream, container)) return false;
    return in.Skip(stream.GetReadPosition());
}

// A text container is stored as one archive string. Only a failed string read makes this return
// false; the result of ReadText is not checked.
bool ReadTextContainer(CSetArchiveReader& in, ZcomContainer& container) {
    std::string text;
    if (!in.ReadString(text)) return false;
    std::istringstream stream(text);
    zcom_older::ReadText(stream, container);
    return true;
}

// Reads one 4-byte integer per entry. A null entry reads the value and throws it away, which Load
// uses for the constant 1 that Store writes.
bool ReadInts(CSetArchiveReader& in, std::initializer_list<int*> fields) {
    for (int* field : fields) {
        int32_t value = 0;
        if (!in.ReadInt(value)) return false;
        if (field != nullptr) *field = value;
    }
    return true;
}

}  // namespace

// Pushes the stored choices into an output; TakeFrom copies them back out of one.
void COutputParts::ApplyTo(CTraceOutput& output) const {
    output.SetBinaryDisplay(hex, ascii);
    output.SetTimeParts(hour, minute, second, hundredths);
    output.SetNameParts(class_name, instance_name, category_name);
}

void COutputParts::TakeFrom(const CTraceOutput& output) {
    output.GetBinaryDisplay(hex, ascii);
    output.GetTimeParts(hour, minute, second, hundredths);
    output.GetNameParts(class_name, instance_name, category_name);
}

CTraceSettings::CTraceSettings() : colors(DefaultColors()) {}

// Copies the fields one by one; the copy constructor also goes through here.
CTraceSettings& CTraceSettings::operator=(const CTraceSettings& other) {
    if (this == &other) return *this;
    window = other.window;
    buffer_size = other.buffer_size;
    file = other.file;
    max_file_size = other.max_file_size;
    chars_per_line = other.chars_per_line;
    history_days = other.history_days;
    compress_history = other.compress_history;
    compress_after_days = other.compress_after_days;
    colors = other.colors;
    // Assign lists the children reversed; a copy of a copy is in order.
    ZcomContainer reversed;
    reversed.Assign(other.filter_tree);
    filter_tree.Assign(reversed);
    reversed.Assign(other.chosen_filter);
    chosen_filter.Assign(reversed);
    address = other.address;
    port = other.port;
    return *this;
}

// The values are 0x00BBGGRR, so 0x0000FF is red for Error and 0xFF0000 is blue for Verbose.
std::map<std::string, uint32_t> CTraceSettings::DefaultColors() {
    return {{"Error", 0x0000FF}, {"Warning", 0x0080FF}, {"Verbose", 0xFF0000},
            {"State", 0x008000}, {"Timing", 0x00FFFF},  {"Interface", 0xFF00FF}};
}

// Field order: the document header with no object number; ten ints for the window (ascii, hex, a
// constant 1, hour, minute, second, three name flags, buffer size); ten for the file; the fixed
// log name; the line width; the colour map; both containers in binary form; address; port. Last
// come the fields that Load reads only for schemas 4 and 5, including both hundredths flags.
std::vector<uint8_t> CTraceSettings::Store() const {
    CSetArchiveWriter out;
    out.WriteObjectClass(kDocumentClass, kSchema, false);
    const COutputParts& w = window;
    for (int v : {w.ascii, w.hex, 1, w.hour, w.minute, w.second, w.class_name, w.instance_name,
                  w.category_name, buffer_size})
        out.WriteInt(v);
    const COutputParts& f = file;
    for (int v : {f.ascii, f.hex, 1, f.hour, f.minute, f.second, f.class_name, f.instance_name,
                  f.category_name, max_file_size})
        out.WriteInt(v);
    out.WriteString(kLegacyLogName);
    out.WriteInt(chars_per_line);
    out.WriteCount(uint32_t(colors.size()));
    // colors is a std::map, so entries are written sorted by name. The first one writes the colour
    // class header, and each later one writes a 0x8000 reference.
    for (const auto& [name, color] : colors) {
        out.WriteString(name);
        out.WriteObjectClass(kColorClass, kColorSchema);
        out.WriteInt(int32_t(color));
    }
    WriteContainer(out, filter_tree);
    WriteContainer(out, chosen_filter);
    out.WriteString(address);
    out.WriteString(port);
    out.WriteInt(window.hundredths);
    out.WriteInt(file.hundredths);
    out.WriteInt(history_days);
    out.WriteInt(compress_history);
    out.WriteInt(compress_after_days);
    return out.Bytes();
}

// Gives the defaults of a new document but with no colours, so a loaded file's colour list holds
// exactly what the file holds.
void CTraceSettings::ResetForLoad() {
    *this = CTraceSettings();
    colors.clear();
}

bool CTraceSettings::Load(const std::vector<uint8_t>& bytes) {
    ResetForLoad();
    CSetArchiveReader in(bytes.data(), bytes.size());
    std::string name;
    uint16_t schema = 0;
    // The first header decides the layout. A failed read, or any class other than the document's,
    // is retried as the oldest layout from the start of the bytes with a fresh reader.
    if (!in.ReadObjectClass(name, schema, false) || name != kDocumentClass) {
        // The oldest layout: address, port and the chosen filter as text.
        CSetArchiveReader oldest(bytes.data(), bytes.size());
        if (oldest.ReadString(address) && oldest.ReadString(port) && ReadTextContainer(oldest, chosen_filter))
            return true;
        ResetForLoad();
        return false;
    }
    auto fail = [this] {
        ResetForLoad();
        return false;
    };
    COutputParts& w = window;
    COutputParts& f = file;
    std::string legacy_name;
    // Schema 0 has no output fields and no log name, so it goes straight to address and port. The
    // log name read here is discarded.
    if (schema >= 1 && (!ReadInts(in, {&w.ascii, &w.hex, nullptr, &w.hour, &w.minute, &w.second,
                                       &w.class_name, &w.instance_name, &w.category_name, &buffer_size}) ||
                        !ReadInts(in, {&f.ascii, &f.hex, nullptr, &f.hour, &f.minute, &f.second,
                                       &f.class_name, &f.instance_name, &f.category_name, &max_file_size}) ||
                        !in.ReadString(legacy_name)))
        return fail();
    // Used from schema 2 on: the line width, the count, then for each category its name, a colour
    // class header or reference, and the colour value.
    auto read_colors = [&]() {
        uint32_t count = 0;
        if (!ReadInts(in, {&chars_per_line}) || !in.ReadCount(count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            std::string category, class_name;
            uint16_t color_schema = 0;
            if (!in.ReadString(category) || !in.ReadObjectClass(class_name, color_schema) ||
                class_name != kColorClass)
                return false;
            int32_t color = 0;
            // A colour object of another schema holds nothing and shows black.
            if (color_schema == kColorSchema && !in.ReadInt(color)) return false;
            // A category that appears twice keeps the later colour.
            colors[category] = uint32_t(color);
        }
        return true;
    };
    // Schemas 0 and 1 hold the strings and then the chosen filter as text. Schema 2 holds colours,
    // the filter tree as text, address, port and the chosen filter as text. Schema 3 and later
    // hold colours and both containers in binary form before address and port.
    if (schema <= 1) {
        if (!in.ReadString(address) || !in.ReadString(port) || !ReadTextContainer(in, chosen_filter))
            return fail();
    } else if (schema == 2) {
        if (!read_colors() || !ReadTextContainer(in, filter_tree) || !in.ReadString(address) ||
            !in.ReadString(port) || !ReadTextContainer(in, chosen_filter))
            return fail();
    } else {
        if (!read_colors() || !ReadContainer(in, filter_tree) || !ReadContainer(in, chosen_filter) ||
            !in.ReadString(address) || !in.ReadString(port))
            return fail();
    }
    // A field that an older schema lacks keeps the default set by ResetForLoad; for example, a
    // schema 3 file leaves history_days at 7. Bytes after the schema's last field are not checked.
    if (schema >= 4 && !ReadInts(in, {&window.hundredths, &file.hundredths, &history_days})) return fail();
    if (schema >= 5 && !ReadInts(in, {&compress_history, &compress_after_days})) return fail();
    return true;
}

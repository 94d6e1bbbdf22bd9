// Hot-folder definitions file: the reading rules of each format version, the
// written layout, what is kept around the root, and files that are refused.
#include "hotfolder/hotfolder_definition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each instance gets its own directory under the system temp folder, named from the process id and
// a counter shared by all instances, so rows that run one after another never see each other's
// file; the directory and everything in it are removed on destruction, with errors ignored.
class DefinitionFile {
  public:
    DefinitionFile() {
        dir_ = fs::temp_directory_path() /
               ("hfdef_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(dir_);
    }
    ~DefinitionFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Path always names the same file inside this instance's directory, so Write, Read and a
    // CHotfolderConfigFile built on Path all work on one file.
    std::string Path() const { return (dir_ / "Sorvane.xml").string(); }
    // The temporary stream is flushed and closed at the end of the statement, so the text is on
    // disk before the next line opens the file; binary mode keeps "\r\n" exactly as given.
    void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(Path(), std::ios::binary);
        // Reads the whole file in binary, so the layout checks compare "\r\n" byte for byte; a
        // missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    static inline int counter_ = 0;
    fs::path dir_;
};

using Definitions = std::vector<std::unique_ptr<HotfolderDefinition>>;

// Loading and reading are checked with EXPECT, not ASSERT, so a failure is reported and whatever
// was read, possibly nothing, is still returned for the caller's size check.
Definitions ReadAll(const std::string& text) {
    DefinitionFile file;
    file.Write(text);
    CHotfolderConfigFile config(file.Path());
    EXPECT_TRUE(config.IsLoaded());
    Definitions defs;
    EXPECT_TRUE(config.ReadDefinitions(defs));
    return defs;
}

// A vers of "none" leaves the Vers attribute out, which is how the rows spell the oldest format;
// Product("3.0", "<a/>") gives <products Vers="3.0"><product><a/></product></products>.
std::string Product(const std::string& vers, const std::string& children) {
    const std::string attr = vers == "none" ? "" : " Vers=\"" + vers + "\"";
    return "<products" + attr + "><product>" + children + "</product></products>";
}

// name becomes the test's name, and check runs against the single definition the text yields.
struct ReadRow {
    const char* name;
    std::string text;
    void (*check)(const HotfolderDefinition&);
};

class DefinitionReadTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(DefinitionReadTest, ReadsAsSpecified) {
    const Definitions defs = ReadAll(GetParam().text);
    // Asserting exactly one definition first means check never indexes past the end.
    ASSERT_EQ(defs.size(), 1u);
    GetParam().check(*defs[0]);
}

// Each row is one product with a few children; every field a row does not name falls back to its
// default.
const ReadRow kReadRows[] = {
    {"Version3Defaults", Product("3.0", "<hotfolder>/in</hotfolder>"),
     [](const HotfolderDefinition& d) {
         // Only the folder is given, so every field checked below is a version 3 default.
         EXPECT_EQ(d.name, u"/in");
         EXPECT_EQ(d.dest_trigger, u"zirida.ready");
         EXPECT_EQ(d.datatype, u"JPG,TIF,JPEG,TIFF,PNG,CR2,CR3");
         EXPECT_EQ(d.overwrite_destination, 1);
         EXPECT_EQ(d.idle_secs, 60);
         EXPECT_EQ(d.batch_size, 16);
         EXPECT_EQ(d.enabled, 1);
         EXPECT_EQ(d.handle_unsupported, 0);
     }},
    {"OldestFormatTriggerAndPrefix",
     Product("none", "<trigger>go.txt</trigger><destprefix>tmp_</destprefix>"),
     [](const HotfolderDefinition& d) {
         // With no Vers attribute, <trigger> reads as source_trigger and <destprefix> as
         // dest_marker; the prefix keeps its form ("tmp_" stays "tmp_") and dest_trigger gets no
         // default.
         EXPECT_EQ(d.source_trigger, u"go.txt");
         EXPECT_EQ(d.dest_marker, u"tmp_");
         EXPECT_EQ(d.dest_trigger, u"");
     }},
    {"OldestFormatNoDestTriggerDefault", Product("none", "<name>a</name>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.dest_trigger, u""); }},
    {"MarkerGetsStar", Product("3.0", "<dest_marker>done</dest_marker><source_marker>busy_</source_marker>"),
     [](const HotfolderDefinition& d) {
         // A marker without a star gets one appended ("done" becomes "done*"), and with a marker
         // given, dest_trigger stays empty instead of taking the version 3 default.
         EXPECT_EQ(d.dest_marker, u"done*");
         EXPECT_EQ(d.source_marker, u"busy_*");
         EXPECT_EQ(d.dest_trigger, u"");
     }},
    {"MarkerWithStarKept", Product("2.0", "<source_marker>*.tmp</source_marker>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.source_marker, u"*.tmp"); }},
    {"PdfLowerCaseIsImages", Product("3.0", "<datatype>pdf</datatype>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.datatype, u"JPG,TIF,JPEG,TIFF,PNG,CR2,CR3"); }},
    {"PdfKept", Product("3.0", "<datatype>PDF</datatype>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.datatype, u"PDF"); }},
    {"EnabledTwoIsOff", Product("3.0", "<enabled>2</enabled>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.enabled, 0); }},
    {"UnsupportedSevenClamped", Product("3.0", "<handle_unsupported>7</handle_unsupported>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.handle_unsupported, 2); }},
    {"UnsupportedNegativeClamped", Product("3.0", "<handle_unsupported>-1</handle_unsupported>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.handle_unsupported, 0); }},
    {"OverwriteLowerCaseYesIsNo", Product("3.0", "<overwrite_destination>yes</overwrite_destination>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.overwrite_destination, 0); }},
    {"NumbersLenient", Product("3.0", "<idle_secs>  -5x</idle_secs><batch_size>abc</batch_size>"),
     [](const HotfolderDefinition& d) {
         // Leading blanks are skipped and digits are read up to the first other character ("  -5x"
         // gives -5); text with no digits gives 0. Neither value is refused or raised to a
         // minimum.
         EXPECT_EQ(d.idle_secs, -5);
         EXPECT_EQ(d.batch_size, 0);
     }},
    {"LastRepeatedChildWins", Product("3.0", "<name>a</name><name>b</name><unknown>x</unknown>"),
     [](const HotfolderDefinition& d) { EXPECT_EQ(d.name, u"b"); }},
};

// Test names come from the rows' name fields, so each must be unique.
INSTANTIATE_TEST_SUITE_P(Rows, DefinitionReadTest, ::testing::ValuesIn(kReadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// For version "4.0", reading succeeds but yields no definitions, and writing is refused, so the
// file keeps its text byte for byte.
TEST(DefinitionFileTest, UnknownVersionReadsNothingAndIsNeverOverwritten) {
    DefinitionFile file;
    const std::string text = Product("4.0", "<name>a</name>");
    file.Write(text);
    CHotfolderConfigFile config(file.Path());
    Definitions defs;
    EXPECT_TRUE(config.ReadDefinitions(defs));
    EXPECT_TRUE(defs.empty());
    Definitions mine;
    mine.push_back(std::make_unique<HotfolderDefinition>());
    EXPECT_FALSE(config.WriteDefinitions(mine));
    EXPECT_EQ(file.Read(), text);
}

TEST(DefinitionFileTest, OtherRootIsRefused) {
    DefinitionFile file;
    file.Write("<other/>");
    CHotfolderConfigFile config(file.Path());
    EXPECT_FALSE(config.WriteDefinitions({}));
}

// Constructing the config on a missing file already writes an empty version 3.0 root ending in
// "\r\n"; writing an empty list and saving gives back exactly that text.
TEST(DefinitionFileTest, MissingFileIsCreatedEmptyAndSaves) {
    DefinitionFile file;
    CHotfolderConfigFile config(file.Path());
    ASSERT_TRUE(config.IsLoaded());
    EXPECT_EQ(file.Read(), "<products Vers=\"3.0\"/>\r\n");
    // Writing no definitions gives the very same text.
    ASSERT_TRUE(config.WriteDefinitions({}));
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(file.Read(), "<products Vers=\"3.0\"/>\r\n");
}

// Truncated XML does not load, and both writing and saving fail, so the file on disk stays as it
// was.
TEST(DefinitionFileTest, IllFormedFileDoesNotLoadOrSave) {
    DefinitionFile file;
    file.Write("<products><product>");
    CHotfolderConfigFile config(file.Path());
    EXPECT_FALSE(config.IsLoaded());
    EXPECT_FALSE(config.WriteDefinitions({}));
    EXPECT_FALSE(config.Save());
}

// The declaration stays first, the comment that followed the old root is written before the new
// one, and the old version 2.0 product is replaced by the given ones under Vers="3.0".
TEST(DefinitionFileTest, WrittenLayoutKeepsDeclarationAndComment) {
    DefinitionFile file;
    file.Write(
        "<?xml version=\"1.0\"?>\r\n<products Vers=\"2.0\"><product><name>old</name></product></products>\r\n"
        "<!-- kept -->\r\n");
    CHotfolderConfigFile config(file.Path());
    Definitions defs;
    defs.push_back(std::make_unique<HotfolderDefinition>());
    defs[0]->name = u"A";
    defs[0]->hotfolder = u"/in";
    defs[0]->destination = u"/out";
    defs[0]->datatype = u"PDF";
    defs[0]->overwrite_destination = 0;
    defs.push_back(std::make_unique<HotfolderDefinition>());
    defs[1]->name = u"B&C";
    ASSERT_TRUE(config.WriteDefinitions(defs));
    ASSERT_TRUE(config.Save());
    // Every field is written in this fixed order with "\r\n" after each element; the five %s stand
    // for name, hotfolder, destination, datatype and overwrite, and the numbers are those of a
    // default-constructed definition.
    const std::string product =
        "<product>\r\n<name>%s</name>\r\n<hotfolder>%s</hotfolder>\r\n<destination>%s</destination>\r\n"
        "<source_trigger/>\r\n<source_marker/>\r\n<parameters/>\r\n<datatype>%s</datatype>\r\n"
        "<dest_trigger/>\r\n<dest_marker/>\r\n<overwrite_destination>%s</overwrite_destination>\r\n"
        "<idle_secs>60</idle_secs>\r\n<batch_size>16</batch_size>\r\n<enabled>1</enabled>\r\n"
        "<handle_unsupported>0</handle_unsupported>\r\n</product>\r\n";
    // Each value replaces the first "%s" still left. An empty value instead turns the whole
    // element into a self-closing one: rfind('<') from the placeholder finds the opening tag,
    // find('>') the end of the closing tag, so "<hotfolder>%s</hotfolder>" becomes "<hotfolder/>".
    auto fill = [&](std::string t, std::initializer_list<std::string> values) {
        for (const std::string& v : values) {
            const size_t at = t.find("%s");
            if (v.empty()) {
                // An empty value is written as an empty element.
                const size_t open = t.rfind('<', at);
                const size_t close = t.find('>', at);
                const std::string name = t.substr(open + 1, t.find('>', open) - open - 1);
                t.replace(open, close - open + 1, "<" + name + "/>");
            } else {
                t.replace(at, 2, v);
            }
        }
        return t;
    };
    // The second definition shows the written forms: '&' is escaped as "&amp;", an overwrite of 1
    // is written "Yes" and 0 "No", and an empty datatype becomes an empty element.
    const std::string expected = "<?xml version=\"1.0\"?>\r\n<!-- kept -->\r\n<products Vers=\"3.0\">\r\n" +
                                 fill(product, {"A", "/in", "/out", "PDF", "No"}) +
                                 fill(product, {"B&amp;C", "", "", "", "Yes"}) + "</products>\r\n";
    EXPECT_EQ(file.Read(), expected);

    // Reading the written file back returns the escaped name as "B&C", and "No" reads as 0.
    CHotfolderConfigFile again(file.Path());
    Definitions back;
    again.ReadDefinitions(back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->name, u"B&C");
    EXPECT_EQ(back[0]->overwrite_destination, 0);
}

}  // namespace

// XML document: parse errors with their texts and offsets, element texts and
// references, attribute lookup, the splice edits (checked against a fresh
// parse of the edited text) and UTF-8 files.
#include "hotfolder/xml_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Only ASCII units are copied; every unit at or above 0x80 becomes '#', so a surrogate pair gives
// "##". This keeps dumps and failure messages printable, but two different non-ASCII texts can
// dump alike.
std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '#';
        }
    }
    return out;
}

// Names, attribute-free texts and nesting of every element, read through the
// navigation interface.
std::string Dump(CXmlDocument& doc) {
    // Walks the current level from the current position. Per the rows below, an element with child
    // elements has empty text, so "<r><e>t</e></r>" from the top dumps as "r={e=t;};". An element
    // with no children is still entered, but its inner dump is empty, so no braces are added.
    std::string out;
    while (doc.FindElement(nullptr)) {
        out += Utf8(doc.GetElementName()) + "=" + Utf8(doc.GetElementText(doc.Current()));
        // EnterElement succeeds even on an empty element such as "<p/>" (see
        // AppendToAnEmptyElement), so LeaveElement must follow every successful enter to bring the
        // walk back to the parent's level.
        if (doc.EnterElement()) {
            const std::string inner = Dump(doc);
            if (!inner.empty()) out += "{" + inner + "}";
            doc.LeaveElement();
        }
        out += ";";
    }
    return out;
}

// The edited document's index must describe its text as a fresh parse does.
void ExpectIndexMatchesText(CXmlDocument& edited) {
    // Re-parses the edited text so that any stale offset left in the edited document's index by a
    // splice shows up as a different dump. Both documents are rewound, so the edited document's
    // current position is lost after this call.
    CXmlDocument fresh;
    fresh.SetText(edited.Text().c_str());
    edited.Rewind();
    fresh.Rewind();
    const std::string dump = Dump(edited);
    // Guards against two empty dumps matching, which would pass even if the edited index had lost
    // every element.
    EXPECT_FALSE(dump.empty());
    EXPECT_EQ(dump, Dump(fresh));
}

// One parse case: the text given to SetText, its expected return, and the expected ResultText,
// which is empty on success.
struct ParseRow {
    const char* name;
    std::u16string text;
    bool ok;
    std::u16string result;
};

class XmlParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(XmlParseTest, ResultAndErrorText) {
    const ParseRow& row = GetParam();
    CXmlDocument doc;
    EXPECT_EQ(doc.SetText(row.text.c_str()), row.ok);
    EXPECT_EQ(doc.ResultText(), row.result);
    // Text() must give back the input unchanged even when parsing fails.
    EXPECT_EQ(doc.Text(), row.text);
}

// Offsets in the error texts count UTF-16 units up to the '<' of the offending tag. For example,
// in "<a></b></a>" the end tag "</b>" starts at offset 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, XmlParseTest,
    ::testing::Values(
        ParseRow{"WellFormed", u"<?xml version=\"1.0\"?>\r\n<a x='1'><b>t</b><!-- c --></a>\r\n", true, u""},
        ParseRow{"DoctypeWithNestedDeclarations", u"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", true, u""},
        ParseRow{"Empty", u"", false, u"Empty document"},
        ParseRow{"NoRoot", u"<?xml version=\"1.0\"?>\r\n<!-- only -->", false, u"No root element"},
        ParseRow{"RootSibling", u"<a/><b/>", false, u"Root element has sibling"},
        ParseRow{"EndTagWithoutStartTag", u"<a></b></a>", false, u"No start tag for end tag 'b' at offset 3"},
        ParseRow{"CrossingTags", u"<a><b></a>", false,
                 u"End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
        ParseRow{"ElementNotEnded", u"<a><b></b>", false, u"Element 'a' at offset 0 not ended"},
        ParseRow{"BadNameCharacter", u"<a><1/></a>", false, u"Incorrect tag name character at offset 3"},
        ParseRow{"BadDeclaration", u"<a><!x></a>", false, u"Incorrect ! tag at offset 3"},
        ParseRow{"BadComment", u"<a><!-x--></a>", false, u"Incorrect comment tag at offset 3"},
        ParseRow{"BadCdata", u"<a><![X[y]]></a>", false, u"Incorrect tag at offset 3"},
        ParseRow{"CommentCutOff", u"<a><!-- x", false, u"Comment at offset 3 unterminated"},
        ParseRow{"CdataCutOff", u"<a><![CDATA[x", false, u"CDATA Section at offset 3 unterminated"},
        ParseRow{"InstructionCutOff", u"<a><?pi x", false,
                 u"Processing instruction at offset 3 unterminated"},
        ParseRow{"DoctypeCutOff", u"<!DOCTYPE a [<!ELEMENT a ANY>", false,
                 u"Doctype at offset 0 unterminated"},
        ParseRow{"StartTagCutOffInValue", u"<a b=\"x>", false, u"Element tag at offset 0 unterminated"},
        ParseRow{"EndTagCutOff", u"<a></a", false, u"Element end tag at offset 3 unterminated"},
        ParseRow{"BracketAtTheEnd", u"<a><", false, u"tag at offset 3 unterminated"},
        // An unquoted value running up to "/>" keeps the tag open; quoted it closes.
        ParseRow{"UnquotedValueIsNotSelfClosing", u"<a b=x/>", false, u"Element 'a' at offset 0 not ended"},
        ParseRow{"QuotedValueIsSelfClosing", u"<a b=\"x\"/>", true, u""}),
    [](const ::testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

// The content is wrapped as "<r><e>content</e></r>", and text is what GetElementText of e must
// return.
struct TextRow {
    const char* name;
    std::u16string content;
    std::u16string text;
};

class XmlElementTextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(XmlElementTextTest, ContentAsText) {
    const TextRow& row = GetParam();
    CXmlDocument doc;
    // The parse error text goes to the message, so a row whose content breaks the document fails
    // with its cause.
    ASSERT_TRUE(doc.SetText((u"<r><e>" + row.content + u"</e></r>").c_str())) << Utf8(doc.ResultText());
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"e"));
    EXPECT_EQ(doc.GetElementText(doc.Current()), row.text);
}

// The rows pin the reference rules. A numeric reference of one to seven digits is decoded. Eight
// digits, or the value 0, stay literal. The digits end at the first non-digit, and "&#65z;" still
// becomes "A". A reference without its ';' stays as written. Only the five lower-case named
// references are decoded.
INSTANTIATE_TEST_SUITE_P(
    Rows, XmlElementTextTest,
    ::testing::Values(TextRow{"Decimal", u"&#65;", u"A"}, TextRow{"Hexadecimal", u"&#x41;", u"A"},
                      TextRow{"Zero", u"&#0;", u"&#0;"},
                      TextRow{"EightDigits", u"&#00000065;", u"&#00000065;"},
                      TextRow{"SevenDigits", u"&#0000065;", u"A"}, TextRow{"NoSemicolon", u"&#65", u"&#65"},
                      TextRow{"DigitsUpToOtherCharacter", u"&#65z;", u"A"},
                      TextRow{"BeyondTheFirstPlane", u"&#x1F600;", u"\U0001F600"},
                      TextRow{"FiveNamed", u"&lt;&amp;&gt;&apos;&quot;", u"<&>'\""},
                      TextRow{"OtherNamedStays", u"&nbsp;&LT;", u"&nbsp;&LT;"},
                      TextRow{"LoneAmpersand", u"a & b", u"a & b"}, TextRow{"NamedAtTheEnd", u"x&lt;", u"x<"},
                      TextRow{"WhitespaceIsKept", u"\r\n  x \r\n", u"\r\n  x \r\n"},
                      TextRow{"CommentIsSkipped", u"one<!-- c -->two", u"onetwo"},
                      TextRow{"InstructionIsSkipped", u"one<?pi x?>two", u"onetwo"},
                      TextRow{"CdataIsRaw", u"x<![CDATA[<b>&amp;]]>y", u"x<b>&amp;y"},
                      TextRow{"ChildElementsGiveNoText", u"x<c>y</c>", u""}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

// The cases covered are double-quoted, single-quoted and unquoted values, a bare name, spaces
// around '=', and references in values.
TEST(XmlDocument, AttributesAreFoundAndUnescaped) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<a one=\"1\" two='x&lt;' three=u four five = \"5\" ver=\"&#65;\"/>"));
    ASSERT_TRUE(doc.FindElement(u"a"));
    const int32_t a = doc.Current();
    EXPECT_EQ(doc.GetAttribute(a, u"one"), u"1");
    EXPECT_EQ(doc.GetAttribute(a, u"two"), u"x<");
    EXPECT_EQ(doc.GetAttribute(a, u"three"), u"u");
    EXPECT_EQ(doc.GetAttribute(a, u"four"), u"");
    EXPECT_EQ(doc.GetAttribute(a, u"five"), u"5");
    EXPECT_EQ(doc.GetAttribute(a, u"ver"), u"A");
    // A missing attribute and a bare one both give an empty string, so the two cannot be told
    // apart through GetAttribute.
    EXPECT_EQ(doc.GetAttribute(a, u"missing"), u"");
    // Names match whole: "on" does not find "one".
    EXPECT_EQ(doc.GetAttribute(a, u"on"), u"");
}

// FindElement searches forward from the current sibling only. "prod" skips "product". The second
// search for "product" finds the later one with x='2'. After that a third search has nothing left
// to find.
TEST(XmlDocument, FindMatchesWholeNamesInOrder) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r><product/><prod/><product x='2'/></r>"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"prod"));
    EXPECT_EQ(doc.GetElementName(), u"prod");
    ASSERT_TRUE(doc.FindElement(u"product"));
    EXPECT_EQ(doc.GetAttribute(doc.Current(), u"x"), u"2");
    EXPECT_FALSE(doc.FindElement(u"product"));
    EXPECT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetElementName(), u"r");
    // At the top level there is no parent, so LeaveElement fails.
    EXPECT_FALSE(doc.LeaveElement());
}

// Appending into a self-closed element rewrites it as start and end tags. Each child goes on its
// own line ended by "\r\n", and an empty text gives a self-closing child.
TEST(XmlDocument, AppendToAnEmptyElement) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<p/>"));
    ASSERT_TRUE(doc.FindElement(u"p"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AppendElement(u"c", u"t", 0));
    EXPECT_EQ(doc.Text(), u"<p>\r\n<c>t</c>\r\n</p>");
    ASSERT_TRUE(doc.AppendElement(u"d", u"", 0));
    EXPECT_EQ(doc.Text(), u"<p>\r\n<c>t</c>\r\n<d/>\r\n</p>");
    // The appended element becomes current, so the second append lands after "c".
    ExpectIndexMatchesText(doc);
}

TEST(XmlDocument, AppendBetweenStartAndEndTag) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<p></p>"));
    ASSERT_TRUE(doc.FindElement(u"p"));
    ASSERT_TRUE(doc.EnterElement());
    // The number is written in decimal, with its sign.
    ASSERT_TRUE(doc.AppendNumberElement(u"n", -12, 0));
    EXPECT_EQ(doc.Text(), u"<p>\r\n<n>-12</n>\r\n</p>");
    ExpectIndexMatchesText(doc);
}

TEST(XmlDocument, AppendToAnEmptyDocument) {
    CXmlDocument doc;
    // SetText(nullptr) fails and leaves an empty document. Appending at that point creates the
    // root, followed by "\r\n".
    EXPECT_FALSE(doc.SetText(nullptr));
    ASSERT_TRUE(doc.AppendElement(u"a", nullptr, 0));
    EXPECT_EQ(doc.Text(), u"<a/>\r\n");
    // Parse re-reads the current text, which shows that the appended root forms a well-formed
    // document.
    EXPECT_TRUE(doc.Parse());
}

TEST(XmlDocument, AppendedTextIsEscaped) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<p/>"));
    ASSERT_TRUE(doc.FindElement(u"p"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AppendElement(u"c", u"a<b&c>'\"", 0));
    // '<', '&' and '>' are escaped in element text; quotes are not.
    EXPECT_EQ(doc.Text(), u"<p>\r\n<c>a&lt;b&amp;c&gt;'\"</c>\r\n</p>");
    EXPECT_EQ(doc.GetElementText(doc.Current()), u"a<b&c>'\"");
    ASSERT_TRUE(doc.AppendElement(u"d", u"x]]>y", CXmlDocument::kCdata));
    // With kCdata, text holding "]]>" still reads back whole.
    EXPECT_EQ(doc.GetElementText(doc.Current()), u"x]]>y");
    ExpectIndexMatchesText(doc);
}

// The definitions file's rewrite: the old root and the line break after it
// go, declaration and comment stay, the new root follows the comment.
TEST(XmlDocument, RootIsReplacedKeepingDeclarationAndComment) {
    CXmlDocument doc;
    ASSERT_TRUE(
        doc.SetText(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<products Vers=\"2.0\">\n"
                    u"<product><name>old</name></product>\n</products>\r\n<!-- kept -->\n"));
    ASSERT_TRUE(doc.FindElement(u"products"));
    // The root and the "\r\n" after it go. There is no previous sibling at the top level, so
    // Current becomes 0.
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_EQ(doc.Current(), 0);
    EXPECT_EQ(doc.Text(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n");
    doc.Rewind();
    // After Rewind, the append at document level puts the new root at the end of the text, after
    // the comment. The "\n" line ends of the kept part are not changed.
    ASSERT_TRUE(doc.AppendElement(u"products", nullptr, 0));
    // The attribute is set before EnterElement, while the new root is still current.
    ASSERT_TRUE(doc.SetAttribute(doc.Current(), u"Vers", u"3.0"));
    ASSERT_TRUE(doc.EnterElement());
    for (const char16_t* name : {u"one", u"two"}) {
        ASSERT_TRUE(doc.AppendElement(u"product", nullptr, 0));
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.AppendElement(u"name", name, 0));
        ASSERT_TRUE(doc.AppendElement(u"idle_secs", nullptr, 0));
        ASSERT_TRUE(doc.LeaveElement());
    }
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.Text(),
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n"
              u"<products Vers=\"3.0\">\r\n"
              u"<product>\r\n<name>one</name>\r\n<idle_secs/>\r\n</product>\r\n"
              u"<product>\r\n<name>two</name>\r\n<idle_secs/>\r\n</product>\r\n"
              u"</products>\r\n");
    ExpectIndexMatchesText(doc);
    EXPECT_TRUE(doc.Parse());
}

TEST(XmlDocument, SetAttributeReplacesOrAdds) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r a='1'>\n<e>t</e>\n<f/>\n</r>"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    const int32_t r = doc.Current();
    ASSERT_TRUE(doc.SetAttribute(r, u"a", u"x\"<'"));
    ASSERT_TRUE(doc.SetAttribute(r, u"b", u"2"));
    // Values are always written in double quotes. '"', '<' and '\'' are escaped, and a new
    // attribute follows the existing ones.
    EXPECT_EQ(doc.Text(), u"<r a=\"x&quot;&lt;&apos;\" b=\"2\">\n<e>t</e>\n<f/>\n</r>");
    EXPECT_EQ(doc.GetAttribute(r, u"a"), u"x\"<'");
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"e"));
    // Reading e after the start tag grew shows that later offsets were shifted.
    EXPECT_EQ(doc.GetElementText(doc.Current()), u"t");
    ASSERT_TRUE(doc.FindElement(u"f"));
    // An empty value is written as v="", placed before "/>".
    ASSERT_TRUE(doc.SetAttribute(doc.Current(), u"v", u""));
    EXPECT_EQ(doc.Text(), u"<r a=\"x&quot;&lt;&apos;\" b=\"2\">\n<e>t</e>\n<f v=\"\"/>\n</r>");
    ExpectIndexMatchesText(doc);
}

TEST(XmlDocument, RemoveMakesThePreviousSiblingCurrent) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r>\n<a/>\n<b><c/></b>\n<d/>\n</r>"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"b"));
    // Removing "b" takes its line and its child "c" with it, and the previous sibling "a" becomes
    // current.
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_EQ(doc.GetElementName(), u"a");
    EXPECT_EQ(doc.Text(), u"<r>\n<a/>\n<d/>\n</r>");
    ASSERT_TRUE(doc.RemoveElement());
    // Removing the first child leaves no previous sibling, so Current is 0. FindElement(nullptr)
    // then starts again from the first remaining child.
    EXPECT_EQ(doc.Current(), 0);
    ASSERT_TRUE(doc.FindElement(nullptr));
    EXPECT_EQ(doc.GetElementName(), u"d");
    // Released records are reused by the next append.
    ASSERT_TRUE(doc.AppendElement(u"e", u"x", 0));
    // The new element goes before the parent's end tag. It keeps d's "\n" and adds its own "\r\n".
    EXPECT_EQ(doc.Text(), u"<r>\n<d/>\n<e>x</e>\r\n</r>");
    ExpectIndexMatchesText(doc);
}

TEST(XmlDocument, EditsRefuseWithoutPosition) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r/>"));
    // No element has been found yet, so these calls refuse, and the last check shows the text is
    // left unchanged.
    EXPECT_FALSE(doc.RemoveElement());
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_FALSE(doc.SetAttribute(1, u"a", u"b"));
    EXPECT_EQ(doc.GetAttribute(1, u"a"), u"");
    EXPECT_FALSE(doc.AppendElement(u"x", nullptr, 0x4000));
    EXPECT_EQ(doc.Text(), u"<r/>");
}

class XmlFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name carries the process id and the test name, so parallel processes and
        // tests do not share files. Removing it first clears what an interrupted run left behind.
        dir_ = std::filesystem::temp_directory_path() /
               ("xml_document_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "Sorvane.xml").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(XmlFileTest, ByteOrderMarkIsKept) {
    const std::string bytes = "\xEF\xBB\xBF<products Vers=\"3.0\"/>\r\n";
    Write(bytes);
    CXmlDocument doc;
    ASSERT_TRUE(doc.Load(path_)) << Utf8(doc.ResultText());
    // The three bytes of the byte order mark decode to the single unit U+FEFF. With 24 ASCII bytes
    // after it, that gives 27 bytes and 25 wide chars.
    EXPECT_EQ(doc.ResultText(), u"27 bytes to 25 wide chars");
    EXPECT_EQ(doc.Text()[0], u'\xFEFF');
    // The file is removed so that Save must create it, not only rewrite it.
    std::filesystem::remove(path_);
    ASSERT_TRUE(doc.Save(path_));
    EXPECT_EQ(doc.ResultText(), u"25 wide chars to 27 bytes");
    EXPECT_EQ(Read(), bytes);
}

TEST_F(XmlFileTest, LoadReportsParseErrorsAfterTheByteCount) {
    Write("<a></b></a>");
    CXmlDocument doc;
    EXPECT_FALSE(doc.Load(path_));
    // Load joins its byte count and the parse error with ", ".
    EXPECT_EQ(doc.ResultText(), u"11 bytes to 11 wide chars, No start tag for end tag 'b' at offset 3");
}

TEST_F(XmlFileTest, MissingFileGivesTheSystemMessage) {
    CXmlDocument doc;
    EXPECT_FALSE(doc.Load(path_));
    EXPECT_EQ(doc.ResultText(), u"No such file or directory");
    // Save does not create the missing folder.
    EXPECT_FALSE(doc.Save((dir_ / "missing" / "x.xml").string()));
    EXPECT_EQ(doc.ResultText(), u"No such file or directory");
}

TEST_F(XmlFileTest, SaveReplacesTheFileAndKeepsLineEnds) {
    Write("<r>\n<a>1</a>\r\n</r>\n");
    CXmlDocument doc;
    ASSERT_TRUE(doc.Load(path_));
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a"));
    ASSERT_TRUE(doc.AppendElement(u"b", u"\u00e4\U0001F600", 0));
    ASSERT_TRUE(doc.Save(path_));
    // Mixed line ends are kept as loaded. "ä" becomes two bytes, and the surrogate pair for
    // U+1F600 becomes one four-byte sequence.
    EXPECT_EQ(Read(), "<r>\n<a>1</a>\r\n<b>\xC3\xA4\xF0\x9F\x98\x80</b>\r\n</r>\n");
    // No file named path plus ".saving" is left after Save.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".saving"));
}

struct DecodeRow {
    const char* name;
    std::string bytes;
    std::u16string text;
};

class XmlDecodeTest : public XmlFileTest, public ::testing::WithParamInterface<DecodeRow> {};

TEST_P(XmlDecodeTest, BytesToText) {
    Write(GetParam().bytes);
    CXmlDocument doc;
    // The return is not checked, since these bytes are not XML. Text() still holds what was
    // decoded.
    doc.Load(path_);
    EXPECT_EQ(doc.Text(), GetParam().text);
}

// An overlong C1 81 is decoded (to 0x41). A lead byte followed by a non-continuation byte, or an
// invalid lead such as F8, gives '?' and keeps the next byte. A sequence cut off at the end is
// dropped, and a NUL ends the text.
INSTANTIATE_TEST_SUITE_P(
    Rows, XmlDecodeTest,
    ::testing::Values(DecodeRow{"TwoAndThreeBytes", "A\xC3\xA4\xE4\xB8\xAD", u"A\u00e4\u4e2d"},
                      DecodeRow{"FourBytesGiveASurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      DecodeRow{"OverlongIsAccepted", "\xC1\x81", u"A"},
                      DecodeRow{"BrokenSequenceGivesQuestionMark",
                                "\xC3"
                                "A",
                                u"?A"},
                      DecodeRow{"MalformedLeadGivesQuestionMark",
                                "\xF8"
                                "A",
                                u"?A"},
                      DecodeRow{"CutOffAtTheEndIsDropped", "A\xE4\xB8", u"A"},
                      DecodeRow{"NulEndsTheText", std::string("a\0b", 3), u"a"}),
    [](const ::testing::TestParamInfo<DecodeRow>& info) { return std::string(info.param.name); });

TEST_F(XmlFileTest, LoneSurrogateAtTheEndIsWrittenAsQuestionMark) {
    CXmlDocument doc;
    const char16_t text[] = {u'<', u'a', u'/', u'>', 0xD83D, 0};
    // The return is not checked: Save writes Text() as it stands. The high surrogate with no low
    // one after it is written as '?'.
    doc.SetText(text);
    ASSERT_TRUE(doc.Save(path_));
    EXPECT_EQ(Read(), "<a/>?");
}

}  // namespace

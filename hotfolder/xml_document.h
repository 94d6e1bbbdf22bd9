// One XML document held as a single UTF-16 text plus an index of its
// elements. Navigation moves a position among sibling elements; edits splice
// the text in place and shift the index, so everything outside the edited
// element (declaration, comments, spacing, line ends) stays byte for byte.
// Files are read and written as UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Index record of one element: offsets and lengths count UTF-16 units of the
// document's text. Record 0 stands for the document itself.
struct XmlElementRecord {
    int32_t start;            // offset of the element's opening angle bracket
    int32_t length;           // start tag to end of end tag (start tag alone without end tag)
    uint32_t tagLengths;      // start-tag length (low 22 bits), end-tag length (top 10 bits)
    uint32_t flags;           // nesting level (low 16 bits) and the flag bits of CXmlDocument
    int32_t parent;           // parent element, 0 for a top-level element
    int32_t firstChild;       // 0 if none
    int32_t nextSibling;      // 0 if last; link of the free chain for released records
    int32_t previousSibling;  // the first child holds the last child here (circular)
};
static_assert(sizeof(XmlElementRecord) == 32, "element records are eight 32-bit words");

class CXmlDocument {
  public:
    // Options of AppendElement.
    static constexpr uint32_t kCdata = 0x1;             // text as a CDATA section
    static constexpr uint32_t kNoLineBreaks = 0x2;      // no CR LF after the element
    static constexpr uint32_t kBlankBeforeClose = 0x4;  // empty element as "<name />"
    static constexpr uint32_t kKeepReferences = 0x8;    // copy well-formed entity references

    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Reads the UTF-8 file at path (UTF-8 file name) and parses it; false when
    // it cannot be read or is not well-formed.
    bool Load(const std::string& path);
    // Writes the text as UTF-8, adding neither byte-order mark nor declaration.
    // The file is replaced only once the whole text is written.
    bool Save(const std::string& path);
    // Replaces the document (null: empty), clears the result text and parses.
    bool SetText(const char16_t* text);
    // Rebuilds the element index; true when the document is well-formed with
    // exactly one root element. A failed parse keeps the text and the part of
    // the index built so far.
    bool Parse();

    void Rewind();
    // Moves to the next sibling element (the first child of the parent when
    // there is no current element) whose name matches; null or empty matches
    // any name.
    bool FindElement(const char16_t* name);
    bool EnterElement();
    bool LeaveElement();
    std::u16string GetElementName() const;
    std::u16string GetElementText(int32_t element) const;
    std::u16string GetAttribute(int32_t element, const char16_t* name) const;
    bool SetAttribute(int32_t element, const char16_t* name, const char16_t* value);
    // Adds an element with the given text (null or empty: an empty element)
    // after the current one, or as last child of the parent when there is no
    // current element, and makes it current. Supports the options above;
    // others are refused.
    bool AppendElement(const char16_t* name, const char16_t* text, uint32_t options);
    bool AppendNumberElement(const char16_t* name, int32_t value, uint32_t options);
    // Removes the current element with its content and the whitespace after
    // it; the previous sibling (or none) becomes current.
    bool RemoveElement();

    const std::u16string& Text() const { return text_; }
    // Message of the last load, parse or save.
    const std::u16string& ResultText() const { return resultText_; }
    int32_t Parent() const { return parent_; }
    int32_t Current() const { return current_; }

  private:
    struct Token;
    struct AttributeScan;

    XmlElementRecord& Rec(int32_t i);
    const XmlElementRecord& Rec(int32_t i) const;
    void ResetIndex(size_t records);
    int32_t NewRecord();
    void ReleaseTree(int32_t element);
    bool HasIndex() const { return !pages_.empty(); }
    bool IsElement(int32_t element) const;

    Token NextToken(int32_t pos, int32_t limit) const;
    void LinkLastChild(int32_t parent, int32_t element);
    void LinkAfter(int32_t previous, int32_t element);
    void Unlink(int32_t element);
    void CloseWithoutEndTag(int32_t element);
    void SetError(const std::u16string& error);

    std::u16string NameAt(int32_t offset) const;
    bool NameMatches(const std::u16string& candidate, const char16_t* wanted) const;
    int32_t StartTagLength(int32_t element) const;
    int32_t EndTagLength(int32_t element) const;
    AttributeScan ScanAttribute(int32_t element, const char16_t* name) const;
    void Splice(int32_t pos, int32_t removed, const std::u16string& inserted);
    int32_t SkipWhitespaceToTag(int32_t pos) const;

    std::u16string text_;
    std::u16string resultText_;
    int32_t parent_ = 0;
    int32_t current_ = 0;
    int32_t child_ = 0;
    int32_t nextFree_ = 1;
    int32_t freeList_ = 0;
    int32_t nodeType_ = 0;
    int32_t nodeOffset_ = 0;
    int32_t nodeLength_ = 0;
    std::vector<std::unique_ptr<XmlElementRecord[]>> pages_;
    int32_t capacity_ = 0;
    // Error of the parse in progress; only the first one is kept.
    std::u16string parseError_;
    bool illFormed_ = false;
};

// Typed containers: a named tree of typed entries, the one self-describing
// data structure of the library, with its binary form. Container
// operations never throw; they report by returning false or null. Every
// child added to a container goes to the FRONT of its list, and so does each
// child the binary reader reads, so a container filled with A, B, C lists
// C, B, A, writes C first, and reads back as A, B, C.
//
// Binary form (little-endian, no padding): an entry is its name as a
// ZcomString; then a value in its width, an array as a uint32 count and the
// elements, a string in its ZcomString / ZcomWString form, or a container
// as a uint32 child count followed, per child from the front, by the
// child's int16 type code and the child's own form.
//
// Text form (WriteText / ReadText through ZcomTextWriter / ZcomTextReader):
// "Container " and the top container's entry text; a container is its name,
// "[ count ] =" and one indented line group per child (type name, space,
// the child's entry text); a value, string or wide string is its name, "= "
// and the value; an array is its name, "[ count ] =" and one indented line
// per element. Names escape bytes below 0x21, '#' and bytes from 0x7F up as
// '#' and three decimal digits; an empty name is written "root". Values are
// not escaped, floating-point values have six decimals and wide strings are
// narrowed, so a line break in a text, digits below the sixth decimal and
// characters without a narrow form do not survive. The text reader appends
// each child at the END of the list. Codes 24 and 25 have no type name and
// are left out of the text (and of the child count written).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "zcom_string.h"
#include "zcom_wstring.h"

class ZcomStream;
class ZcomTextReader;
class ZcomTextWriter;

enum ZcomEntryType : int {
    ZCOM_TYPE_UNKNOWN = 0,
    ZCOM_TYPE_CONTAINER = 1,
    ZCOM_TYPE_STRING = 2,
    ZCOM_TYPE_CHAR = 3,
    ZCOM_TYPE_UNSIGNED_CHAR = 4,
    ZCOM_TYPE_SIGNED_CHAR = 5,
    ZCOM_TYPE_SHORT = 6,
    ZCOM_TYPE_UNSIGNED_SHORT = 7,
    ZCOM_TYPE_LONG = 8,
    ZCOM_TYPE_UNSIGNED_LONG = 9,
    ZCOM_TYPE_FLOAT = 10,
    ZCOM_TYPE_DOUBLE = 11,
    ZCOM_TYPE_CHAR_ARRAY = 12,
    ZCOM_TYPE_UNSIGNED_CHAR_ARRAY = 13,
    ZCOM_TYPE_SIGNED_CHAR_ARRAY = 14,
    ZCOM_TYPE_SHORT_ARRAY = 15,
    ZCOM_TYPE_UNSIGNED_SHORT_ARRAY = 16,
    ZCOM_TYPE_LONG_ARRAY = 17,
    ZCOM_TYPE_UNSIGNED_LONG_ARRAY = 18,
    ZCOM_TYPE_FLOAT_ARRAY = 19,
    ZCOM_TYPE_DOUBLE_ARRAY = 20,
    ZCOM_TYPE_WSTRING = 21,
    ZCOM_TYPE_LONG_LONG = 22,
    ZCOM_TYPE_UNSIGNED_LONG_LONG = 23,
    ZCOM_TYPE_LONG_LONG_ARRAY = 24,
    ZCOM_TYPE_UNSIGNED_LONG_LONG_ARRAY = 25,
};

constexpr int kZcomLastEntryType = ZCOM_TYPE_UNSIGNED_LONG_LONG_ARRAY;

// Keyword of codes 0 to 23 ("Unknown", "Container", ...); null for the
// others (codes 24 and 25 have no name).
const char* ZcomTypeName(int code);
// Code of an exact (case-sensitive) type name; 0 when none matches.
int ZcomTypeFromName(const char* name);

class ZcomContainer;

class ZcomContainerEntry {
  public:
    ZcomContainerEntry() = default;
    virtual ~ZcomContainerEntry() = default;
    ZcomContainerEntry(const ZcomContainerEntry&) = delete;
    ZcomContainerEntry& operator=(const ZcomContainerEntry&) = delete;

    virtual int GetType() const = 0;
    // A new entry of the same type with a deep copy of the value and an
    // empty name.
    virtual ZcomContainerEntry* Clone() const = 0;
    // Binary form; the base writes / reads the name.
    virtual bool Write(ZcomStream& stream) const;
    virtual bool Read(ZcomStream& stream);
    // Text rendering straight on a standard stream, children indented by
    // four more; names and texts cut at 1024 characters, CR and LF left out
    // of texts. The base writes / reads the name.
    virtual void PrintText(std::ostream& out, uint16_t indent) const;
    // Text form; the base writes / reads the name. Readers return at once
    // when the reader's state is set after the name.
    virtual void WriteText(ZcomTextWriter& writer, uint16_t indent) const;
    virtual void ScanText(std::istream& in);
    virtual void ReadText(ZcomTextReader& reader);

    const char* GetName() const { return name_; }
    const ZcomString& GetNameString() const { return name_; }
    void SetName(const char* name) { name_ = name; }
    ZcomContainerEntry* GetNext() const { return next_; }
    // Head of a container's child list; null for every other entry.
    ZcomContainerEntry* GetFirstChild() const;

  private:
    friend class ZcomContainer;

    ZcomString name_;
    ZcomContainerEntry* next_ = nullptr;
};

// One value of a scalar type.
template <typename T>
class ZcomValueEntry : public ZcomContainerEntry {
  public:
    explicit ZcomValueEntry(T value = T()) : value_(value) {}
    int GetType() const override;
    ZcomContainerEntry* Clone() const override { return new ZcomValueEntry(value_); }
    bool Write(ZcomStream& stream) const override;
    bool Read(ZcomStream& stream) override;
    void PrintText(std::ostream& out, uint16_t indent) const override;
    void WriteText(ZcomTextWriter& writer, uint16_t indent) const override;
    void ScanText(std::istream& in) override;
    void ReadText(ZcomTextReader& reader) override;

    T GetValue() const { return value_; }
    void SetValue(T value) { value_ = value; }

  private:
    T value_;
};

// An owned array of a scalar type; no buffer when the count is 0.
template <typename T>
class ZcomArrayEntry : public ZcomContainerEntry {
  public:
    ZcomArrayEntry() = default;
    ZcomArrayEntry(uint32_t count, const T* source);
    ~ZcomArrayEntry() override { delete[] data_; }
    int GetType() const override;
    ZcomContainerEntry* Clone() const override { return new ZcomArrayEntry(count_, data_); }
    bool Write(ZcomStream& stream) const override;
    // The element count is checked against the bytes that remain and the
    // per-item cap before the buffer is allocated.
    bool Read(ZcomStream& stream) override;
    void PrintText(std::ostream& out, uint16_t indent) const override;
    void WriteText(ZcomTextWriter& writer, uint16_t indent) const override;
    // Reads as many elements as the text holds, up to the count.
    void ScanText(std::istream& in) override;
    // A count larger than the characters left or the per-item cap sets
    // state 3 before anything is allocated; elements not read are zero.
    void ReadText(ZcomTextReader& reader) override;

    // Nothing when n equals the count; else a new buffer of n uninitialised
    // elements (none for 0); elements are not kept.
    void Resize(uint32_t n);
    uint32_t GetCount() const { return count_; }
    const T* GetData() const { return data_; }
    T* GetData() { return data_; }

  private:
    uint32_t count_ = 0;
    T* data_ = nullptr;
};

class ZcomStringEntry : public ZcomContainerEntry {
  public:
    explicit ZcomStringEntry(const char* text = nullptr) : text_(text) {}
    int GetType() const override { return ZCOM_TYPE_STRING; }
    ZcomContainerEntry* Clone() const override { return new ZcomStringEntry(text_); }
    bool Write(ZcomStream& stream) const override;
    bool Read(ZcomStream& stream) override;
    void PrintText(std::ostream& out, uint16_t indent) const override;
    void WriteText(ZcomTextWriter& writer, uint16_t indent) const override;
    void ScanText(std::istream& in) override;
    void ReadText(ZcomTextReader& reader) override;
    const ZcomString& GetText() const { return text_; }

  private:
    ZcomString text_;
};

class ZcomWStringEntry : public ZcomContainerEntry {
  public:
    explicit ZcomWStringEntry(const char16_t* text = nullptr) : text_(text) {}
    int GetType() const override { return ZCOM_TYPE_WSTRING; }
    ZcomContainerEntry* Clone() const override { return new ZcomWStringEntry(text_); }
    bool Write(ZcomStream& stream) const override;
    bool Read(ZcomStream& stream) override;
    void PrintText(std::ostream& out, uint16_t indent) const override;
    void WriteText(ZcomTextWriter& writer, uint16_t indent) const override;
    void ScanText(std::istream& in) override;
    void ReadText(ZcomTextReader& reader) override;
    const ZcomWString& GetText() const { return text_; }

  private:
    ZcomWString text_;
};

// Paths are narrow text with components separated by '/': runs of '/' count
// as one, one leading and one trailing '/' are ignored; a null or empty
// path, one longer than kMaxPathLength or one of separators only is
// invalid. Each component is matched exactly against child names.
class ZcomContainer : public ZcomContainerEntry {
  public:
    static constexpr size_t kMaxPathLength = 1024;
    // Deepest nesting the binary reader accepts below the container it is
    // called on.
    static constexpr int kMaxReadDepth = 256;
    // Most entries, at every level together, that one binary read creates:
    // far above the trees of this system (a trace poll of 501 records holds
    // a few thousand), far below what a 16 MiB message could announce.
    static constexpr uint32_t kMaxReadEntries = 262144;
    // The least the binary reader tells its stream (ZcomStream::HoldBuilt)
    // an entry it creates takes in memory.
    static constexpr uint32_t kBuiltEntryBytes = 96;
    // What the binary reader tells its stream an entry of the code takes:
    // its object as the heap takes it (ZcomHeapBytes), at least
    // kBuiltEntryBytes; 0 for codes without an entry. A name or text beyond
    // the entry's inline room and an array's elements are told apart, when
    // they are read.
    static uint32_t BuiltEntryBytes(int code);

    ZcomContainer() = default;
    ~ZcomContainer() override { Clear(); }

    int GetType() const override { return ZCOM_TYPE_CONTAINER; }
    ZcomContainerEntry* Clone() const override;
    bool Write(ZcomStream& stream) const override;
    // Reads the name, replaces the children and reads them, each put at the
    // front. A child count larger than the bytes left, an unknown type code,
    // nesting deeper than kMaxReadDepth, more than kMaxReadEntries entries
    // in all or any short read fails the read (error 1 on the stream); the
    // children read so far stay.
    bool Read(ZcomStream& stream) override;
    void PrintText(std::ostream& out, uint16_t indent) const override;
    void WriteText(ZcomTextWriter& writer, uint16_t indent) const override;
    // Replaces the children by those of the text, each appended at the end;
    // nesting deeper than ZcomTextReader::kMaxDepth stops with state 3.
    void ScanText(std::istream& in) override;
    void ReadText(ZcomTextReader& reader) override;

    // "Container " and the container's text form with indent 2.
    static std::ostream& WriteText(std::ostream& out, const ZcomContainer& container);
    // Skips white space and '#' comment lines; only when the next word is
    // "Container" the container is read from the text (and keeps what was
    // read when the text is cut or malformed). Sets eofbit when the end of
    // input was reached. Otherwise the container is left as it was.
    static std::istream& ReadText(std::istream& in, ZcomContainer& container);

    // A new, unnamed, empty entry of the code, owned by the caller; null for
    // 0 and codes above 25.
    static ZcomContainerEntry* CreateEntry(int code);

    void Clear();
    // Replaces the children by clones of other's (taken from the front, each
    // put at the front, so the copy lists them reversed); the own name stays.
    void Assign(const ZcomContainer& other);
    // Replaces the children by other's list as it is; other is left empty.
    void MoveFrom(ZcomContainer& other);
    uint32_t GetCount() const { return count_; }

    ZcomContainerEntry* FindChild(const char* name) const;
    ZcomContainerEntry* Find(const char* path) const;
    // Names the entry after the path's last component and puts it in the
    // container at the path, creating missing intermediate containers. On
    // true the container owns the entry; on false the caller still does.
    bool AddEntry(const char* path, ZcomContainerEntry* entry);
    // Like AddEntry, but false when anything is at the path.
    bool AddOwned(const char* path, ZcomContainerEntry* entry);
    bool AddOwned(uint32_t index, ZcomContainerEntry* entry);
    // Puts the entry, with the name it has, at the front of the list; the
    // container owns it. Readers of foreign forms build lists with it.
    void AddFront(ZcomContainerEntry* entry) { PushFront(entry); }
    bool Remove(const char* path);

    // The index as unsigned decimal digits into a buffer of at least 11
    // characters, which is returned. By-index operations use it as a
    // one-component path.
    static char* IndexName(uint32_t index, char* buffer);

    // Getters: false or null when the path is invalid, nothing is there or
    // the entry has another type code; no conversion between types.
    bool GetUChar(const char* path, unsigned char& value) const;
    bool GetUChar(uint32_t index, unsigned char& value) const;
    bool GetUShort(const char* path, unsigned short& value) const;
    bool GetUShort(uint32_t index, unsigned short& value) const;
    bool GetUInt(const char* path, unsigned int& value) const;
    bool GetUInt(uint32_t index, unsigned int& value) const;
    bool GetInt(const char* path, int& value) const;
    // An unsigned-character array's count and elements (owned by the
    // entry); on false the count is 0 and the data null.
    bool GetUCharArray(const char* path, uint32_t& count, const unsigned char*& data) const;
    const char* GetString(const char* path) const;
    const char* GetString(uint32_t index) const;
    const char16_t* GetWString(const char* path) const;
    bool GetContainerEntry(const char* path, ZcomContainer*& container) const;
    // Target cleared and filled with clones as by Assign; untouched on false.
    bool GetContainer(const char* path, ZcomContainer& target) const;
    bool GetContainer(uint32_t index, ZcomContainer& target) const;

    // Setters create a new entry; each fails when anything is at the path
    // (an existing entry is never overwritten).
    bool SetUChar(const char* path, unsigned char value);
    bool SetUShort(const char* path, unsigned short value);
    bool SetInt(const char* path, int value);
    bool SetUInt(const char* path, unsigned int value);
    bool SetString(const char* path, const char* text);
    bool SetWString(const char* path, const char16_t* text);
    bool SetWString(uint32_t index, const char16_t* text);
    // Adds a clone of the container.
    bool SetContainer(const char* path, const ZcomContainer& container);
    bool SetContainer(uint32_t index, const ZcomContainer& container);

  private:
    friend class ZcomContainerEntry;

    // entries_left: entries the whole read may still create.
    bool ReadAtDepth(ZcomStream& stream, int depth, uint32_t& entries_left);
    void ScanAtDepth(std::istream& in, int depth);
    // Children the text form can name (codes 24 and 25 have no name).
    uint32_t CountNamedChildren() const;
    // Appends after the last child.
    void PushBack(ZcomContainerEntry* entry);
    void PushFront(ZcomContainerEntry* entry);
    void CloneChildrenFrom(const ZcomContainer& other);
    bool SetNew(const char* path, ZcomContainerEntry* entry);
    template <typename T>
    bool GetValue(const char* path, T& value) const;

    ZcomContainerEntry* head_ = nullptr;
    uint32_t count_ = 0;
};

inline std::ostream& operator<<(std::ostream& out, const ZcomContainer& container) {
    return ZcomContainer::WriteText(out, container);
}
inline std::istream& operator>>(std::istream& in, ZcomContainer& container) {
    return ZcomContainer::ReadText(in, container);
}

extern template class ZcomValueEntry<char>;
extern template class ZcomValueEntry<unsigned char>;
extern template class ZcomValueEntry<signed char>;
extern template class ZcomValueEntry<short>;
extern template class ZcomValueEntry<unsigned short>;
extern template class ZcomValueEntry<int>;
extern template class ZcomValueEntry<unsigned int>;
extern template class ZcomValueEntry<float>;
extern template class ZcomValueEntry<double>;
extern template class ZcomValueEntry<long long>;
extern template class ZcomValueEntry<unsigned long long>;
extern template class ZcomArrayEntry<char>;
extern template class ZcomArrayEntry<unsigned char>;
extern template class ZcomArrayEntry<signed char>;
extern template class ZcomArrayEntry<short>;
extern template class ZcomArrayEntry<unsigned short>;
extern template class ZcomArrayEntry<int>;
extern template class ZcomArrayEntry<unsigned int>;
extern template class ZcomArrayEntry<float>;
extern template class ZcomArrayEntry<double>;
extern template class ZcomArrayEntry<long long>;
extern template class ZcomArrayEntry<unsigned long long>;

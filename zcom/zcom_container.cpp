// ZcomContainer: child list, path rules, typed access and the binary form of
// the tree. Paths are normalised into a fixed buffer on the stack and walked
// component by component; lookups are linear with an exact byte compare.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "zcom_container.h"
#include "zcom_stream.h"

namespace {

// Smallest binary form of one child: its int16 code and an empty name.
constexpr uint64_t kMinChildBytes = 2 + 4 + 1;

// A path with its separators collapsed and one leading and one trailing
// '/' removed; components are then separated by exactly one '/'.
class NormalPath {
  public:
    explicit NormalPath(const char* path) {
        if (path == nullptr) return;
        // Reads at most kMaxPathLength + 1 characters, so an overlong path is refused without
        // scanning all of it. A null, empty or overlong path, or one made only of separators,
        // leaves valid_ false. Example: "//a///b/" collapses to "/a/b/"; the leading '/' is
        // skipped and the trailing one dropped, which leaves the components "a" and "b".
        size_t n = 0;
        while (n <= ZcomContainer::kMaxPathLength && path[n] != '\0') ++n;
        if (n == 0 || n > ZcomContainer::kMaxPathLength) return;
        size_t out = 0;
        for (size_t i = 0; i < n; ++i) {
            // A '/' that follows a '/' already written is skipped, so each run of separators
            // becomes one.
            if (path[i] == '/' && out > 0 && text_[out - 1] == '/') continue;
            text_[out++] = path[i];
        }
        // n is at least 1 here, so text_[0] and text_[out - 1] are bytes that were written.
        size_t begin = text_[0] == '/' ? 1 : 0;
        // begin equals out only when the path collapsed to a lone "/": it has no component, so the
        // path stays invalid.
        if (begin == out) return;
        if (text_[out - 1] == '/') --out;
        begin_ = begin;
        end_ = out;
        valid_ = true;
    }

    bool Valid() const { return valid_; }

    // Walks the components; Next returns false after the last one.
    bool Next(const char*& component, size_t& length, bool& last) {
        if (!valid_ || begin_ >= end_) return false;
        size_t stop = begin_;
        while (stop < end_ && text_[stop] != '/') ++stop;
        component = text_ + begin_;
        length = stop - begin_;
        last = stop >= end_;
        // After the last component this steps one past end_, and the next call then returns false.
        begin_ = stop + 1;
        return true;
    }

  private:
    // Normalising never lengthens the path, so kMaxPathLength bytes are enough. No terminator is
    // written; components are always read by length.
    char text_[ZcomContainer::kMaxPathLength + 16];
    size_t begin_ = 0;
    size_t end_ = 0;
    bool valid_ = false;
};

// Path components are not NUL-terminated in the normalised text, so the name is copied by length
// and the terminator is written at buffer[length] before ReleaseBuffer.
void AssignComponent(ZcomString& name, const char* text, size_t length) {
    char* buffer = name.GetBuffer(int32_t(length));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    name.ReleaseBuffer();
}

// Lengths are compared before bytes, so "ab" does not match a child named "abc" and names sharing
// a prefix stay apart.
bool NameIs(const ZcomContainerEntry* entry, const char* name, size_t length) {
    const ZcomString& own = entry->GetNameString();
    return size_t(own.GetLength()) == length && std::memcmp(own.GetText(), name, length) == 0;
}

// Scans linearly from the head; when two children share a name, the one nearer the head is always
// the one found.
ZcomContainerEntry* ChildNamed(ZcomContainerEntry* head, const char* name, size_t length) {
    for (ZcomContainerEntry* e = head; e != nullptr; e = e->GetNext()) {
        if (NameIs(e, name, length)) return e;
    }
    return nullptr;
}

// Gives null both for a missing entry and for an entry of another type, so callers need test only
// one pointer.
ZcomContainer* AsContainer(ZcomContainerEntry* entry) {
    return entry != nullptr && entry->GetType() == ZCOM_TYPE_CONTAINER ? static_cast<ZcomContainer*>(entry)
                                                                       : nullptr;
}

// The container holding the path's last component, and that component;
// null when an intermediate is missing or no container.
ZcomContainer* WalkToParent(ZcomContainer* root, NormalPath& path, const char*& last_name,
                            size_t& last_length) {
    // The root holds the first component. Every component except the last must be a container
    // child, or the walk gives null. Example: for "a/b/c" the walk enters a, then b, and returns b
    // with "c".
    ZcomContainer* current = root;
    const char* component;
    size_t length;
    bool last;
    while (path.Next(component, length, last)) {
        if (last) {
            last_name = component;
            last_length = length;
            return current;
        }
        current = AsContainer(ChildNamed(current->GetFirstChild(), component, length));
        if (current == nullptr) return nullptr;
    }
    // Reached only when Next yields nothing at all, that is, for an invalid path.
    return nullptr;
}

}  // namespace

namespace {

template <typename Entry>
struct EntryKind {
    using Type = Entry;
};

// Calls `use` with the EntryKind of the code's entry class, or with
// EntryKind<void> for a code without one.
template <typename Use>
auto WithEntryKind(int code, Use use) {
    // Maps each wire code to the class that reads it. Here ZCOM_TYPE_LONG builds an int entry and
    // ZCOM_TYPE_UNSIGNED_LONG an unsigned int entry, so their size does not follow the platform's
    // long.
    switch (code) {
        case ZCOM_TYPE_CONTAINER:
            return use(EntryKind<ZcomContainer>());
        case ZCOM_TYPE_STRING:
            return use(EntryKind<ZcomStringEntry>());
        case ZCOM_TYPE_CHAR:
            return use(EntryKind<ZcomValueEntry<char>>());
        case ZCOM_TYPE_UNSIGNED_CHAR:
            return use(EntryKind<ZcomValueEntry<unsigned char>>());
        case ZCOM_TYPE_SIGNED_CHAR:
            return use(EntryKind<ZcomValueEntry<signed char>>());
        case ZCOM_TYPE_SHORT:
            return use(EntryKind<ZcomValueEntry<short>>());
        case ZCOM_TYPE_UNSIGNED_SHORT:
            return use(EntryKind<ZcomValueEntry<unsigned short>>());
        case ZCOM_TYPE_LONG:
            return use(EntryKind<ZcomValueEntry<int>>());
        case ZCOM_TYPE_UNSIGNED_LONG:
            return use(EntryKind<ZcomValueEntry<unsigned int>>());
        case ZCOM_TYPE_FLOAT:
            return use(EntryKind<ZcomValueEntry<float>>());
        case ZCOM_TYPE_DOUBLE:
            return use(EntryKind<ZcomValueEntry<double>>());
        case ZCOM_TYPE_CHAR_ARRAY:
            return use(EntryKind<ZcomArrayEntry<char>>());
        case ZCOM_TYPE_UNSIGNED_CHAR_ARRAY:
            return use(EntryKind<ZcomArrayEntry<unsigned char>>());
        case ZCOM_TYPE_SIGNED_CHAR_ARRAY:
            return use(EntryKind<ZcomArrayEntry<signed char>>());
        case ZCOM_TYPE_SHORT_ARRAY:
            return use(EntryKind<ZcomArrayEntry<short>>());
        case ZCOM_TYPE_UNSIGNED_SHORT_ARRAY:
            return use(EntryKind<ZcomArrayEntry<unsigned short>>());
        case ZCOM_TYPE_LONG_ARRAY:
            return use(EntryKind<ZcomArrayEntry<int>>());
        case ZCOM_TYPE_UNSIGNED_LONG_ARRAY:
            return use(EntryKind<ZcomArrayEntry<unsigned int>>());
        case ZCOM_TYPE_FLOAT_ARRAY:
            return use(EntryKind<ZcomArrayEntry<float>>());
        case ZCOM_TYPE_DOUBLE_ARRAY:
            return use(EntryKind<ZcomArrayEntry<double>>());
        case ZCOM_TYPE_WSTRING:
            return use(EntryKind<ZcomWStringEntry>());
        case ZCOM_TYPE_LONG_LONG:
            return use(EntryKind<ZcomValueEntry<long long>>());
        case ZCOM_TYPE_UNSIGNED_LONG_LONG:
            return use(EntryKind<ZcomValueEntry<unsigned long long>>());
        case ZCOM_TYPE_LONG_LONG_ARRAY:
            return use(EntryKind<ZcomArrayEntry<long long>>());
        case ZCOM_TYPE_UNSIGNED_LONG_LONG_ARRAY:
            return use(EntryKind<ZcomArrayEntry<unsigned long long>>());
        default:
            // Every code not listed lands here, and each caller decides how that case ends.
            return use(EntryKind<void>());
    }
}

}  // namespace

// The bytes a read charges for building one entry of this code: its heap size, but never less than
// kBuiltEntryBytes. An unknown code charges 0.
uint32_t ZcomContainer::BuiltEntryBytes(int code) {
    return WithEntryKind(code, [](auto kind) -> uint32_t {
        using Entry = typename decltype(kind)::Type;
        if constexpr (std::is_void_v<Entry>) {
            return 0;
        } else {
            return uint32_t(std::max<uint64_t>(ZcomHeapBytes(sizeof(Entry)), kBuiltEntryBytes));
        }
    });
}

ZcomContainerEntry* ZcomContainer::CreateEntry(int code) {
    return WithEntryKind(code, [](auto kind) -> ZcomContainerEntry* {
        using Entry = typename decltype(kind)::Type;
        if constexpr (std::is_void_v<Entry>) {
            return nullptr;
        } else {
            // Default-constructed; the reader then fills it through Read.
            return new Entry;
        }
    });
}

// Inserts in constant time. The newest child becomes the head, so a list built this way runs in
// reverse of the order of insertion.
void ZcomContainer::PushFront(ZcomContainerEntry* entry) {
    entry->next_ = head_;
    head_ = entry;
    ++count_;
}

// The list is detached first, so the container is already empty before any child is deleted.
void ZcomContainer::Clear() {
    ZcomContainerEntry* e = head_;
    head_ = nullptr;
    count_ = 0;
    while (e != nullptr) {
        ZcomContainerEntry* next = e->next_;
        delete e;
        e = next;
    }
}

// Clones of other's children, each put at the front under the child's name.
// Names are copied as they are (also names that are no valid one-component
// path); of two children with one name only the first in list order, the
// one every lookup finds, is copied.
void ZcomContainer::CloneChildrenFrom(const ZcomContainer& other) {
    // Walking other from its head and pushing each copy to the front leaves the copies in reverse
    // of other's order.
    for (const ZcomContainerEntry* e = other.head_; e != nullptr; e = e->next_) {
        const ZcomString& name = e->name_;
        // Checks only what has been copied so far. When this container starts empty, that check is
        // what skips the later children of a repeated name.
        if (ChildNamed(head_, name.GetText(), size_t(name.GetLength())) != nullptr) continue;
        ZcomContainerEntry* copy = e->Clone();
        copy->name_ = name;
        PushFront(copy);
    }
}

void ZcomContainer::Assign(const ZcomContainer& other) {
    // Assigning a container to itself changes nothing, not even the child order that cloning would
    // reverse.
    if (&other == this) return;
    // Built aside first: other may be a descendant of this container.
    ZcomContainer copy;
    copy.CloneChildrenFrom(other);
    MoveFrom(copy);
}

ZcomContainerEntry* ZcomContainer::Clone() const {
    ZcomContainer* copy = new ZcomContainer;
    copy->CloneChildrenFrom(*this);
    return copy;
}

// Takes over other's list without copying it. other is left empty, so no child ends up with two
// owners.
void ZcomContainer::MoveFrom(ZcomContainer& other) {
    if (&other == this) return;
    Clear();
    head_ = other.head_;
    count_ = other.count_;
    other.head_ = nullptr;
    other.count_ = 0;
}

// Looks up one literal name with no normalising: "a/b" is searched for as a single name.
ZcomContainerEntry* ZcomContainer::FindChild(const char* name) const {
    if (name == nullptr) return nullptr;
    return ChildNamed(head_, name, std::strlen(name));
}

// An invalid path, or one that passes through a missing or non-container component, finds nothing.
ZcomContainerEntry* ZcomContainer::Find(const char* path) const {
    NormalPath normal(path);
    const char* name = nullptr;
    size_t length = 0;
    ZcomContainer* parent = WalkToParent(const_cast<ZcomContainer*>(this), normal, name, length);
    return parent != nullptr ? ChildNamed(parent->head_, name, length) : nullptr;
}

// Creates missing intermediate containers along the way, and they remain even if the add then
// returns false. On false the caller still owns the entry; on true the tree owns it.
bool ZcomContainer::AddEntry(const char* path, ZcomContainerEntry* entry) {
    NormalPath normal(path);
    if (entry == nullptr || !normal.Valid()) return false;
    ZcomContainer* current = this;
    const char* component;
    size_t length;
    bool last;
    while (normal.Next(component, length, last)) {
        ZcomContainerEntry* child = ChildNamed(current->head_, component, length);
        if (last) {
            // An existing child under the last name refuses the add; it is never replaced.
            if (child != nullptr) return false;
            AssignComponent(entry->name_, component, length);
            current->PushFront(entry);
            return true;
        }
        if (child == nullptr) {
            ZcomContainer* created = new ZcomContainer;
            AssignComponent(created->name_, component, length);
            current->PushFront(created);
            child = created;
        }
        current = AsContainer(child);
        // A component in the middle of the path that is not a container refuses the add.
        if (current == nullptr) return false;
    }
    return false;
}

bool ZcomContainer::AddOwned(const char* path, ZcomContainerEntry* entry) {
    // Find runs first, so a path that already exists fails before AddEntry walks it.
    if (Find(path) != nullptr) return false;
    return AddEntry(path, entry);
}

bool ZcomContainer::AddOwned(uint32_t index, ZcomContainerEntry* entry) {
    char name[16];
    return AddOwned(IndexName(index, name), entry);
}

bool ZcomContainer::Remove(const char* path) {
    NormalPath normal(path);
    const char* name = nullptr;
    size_t length = 0;
    ZcomContainer* parent = WalkToParent(this, normal, name, length);
    if (parent == nullptr) return false;
    // Walks the links themselves, so unlinking the head and unlinking a middle child are the same
    // step. Only the first child with the name is removed; a later duplicate then becomes the one
    // found.
    ZcomContainerEntry** link = &parent->head_;
    for (; *link != nullptr; link = &(*link)->next_) {
        if (NameIs(*link, name, length)) {
            ZcomContainerEntry* gone = *link;
            *link = gone->next_;
            --parent->count_;
            delete gone;
            return true;
        }
    }
    return false;
}

char* ZcomContainer::IndexName(uint32_t index, char* buffer) {
    // The largest uint32, 4294967295, has ten digits, so 11 bytes with the terminator are enough;
    // callers pass 16-byte buffers.
    std::snprintf(buffer, 11, "%u", index);
    return buffer;
}

template <typename T>
bool ZcomContainer::GetValue(const char* path, T& value) const {
    ZcomContainerEntry* entry = Find(path);
    // The expected code comes from a default-constructed ZcomValueEntry<T>, so T must match the
    // stored type exactly: GetUInt does not read an int entry.
    if (entry == nullptr || entry->GetType() != ZcomValueEntry<T>().GetType()) return false;
    value = static_cast<ZcomValueEntry<T>*>(entry)->GetValue();
    return true;
}

bool ZcomContainer::GetUChar(const char* path, unsigned char& value) const { return GetValue(path, value); }
bool ZcomContainer::GetUShort(const char* path, unsigned short& value) const { return GetValue(path, value); }
bool ZcomContainer::GetUInt(const char* path, unsigned int& value) const { return GetValue(path, value); }

bool ZcomContainer::GetInt(const char* path, int& value) const { return GetValue(path, value); }

bool ZcomContainer::GetUCharArray(const char* path, uint32_t& count, const unsigned char*& data) const {
    // The outputs are cleared first, so a false return leaves count 0 and data null.
    count = 0;
    data = nullptr;
    ZcomContainerEntry* entry = Find(path);
    if (entry == nullptr || entry->GetType() != ZCOM_TYPE_UNSIGNED_CHAR_ARRAY) return false;
    const auto* array = static_cast<const ZcomArrayEntry<unsigned char>*>(entry);
    count = array->GetCount();
    // data points into the entry's own storage and stays valid only while the entry stays in the
    // tree.
    data = array->GetData();
    return true;
}

bool ZcomContainer::GetUChar(uint32_t index, unsigned char& value) const {
    char name[16];
    return GetValue(IndexName(index, name), value);
}

bool ZcomContainer::GetUShort(uint32_t index, unsigned short& value) const {
    char name[16];
    return GetValue(IndexName(index, name), value);
}

bool ZcomContainer::GetUInt(uint32_t index, unsigned int& value) const {
    char name[16];
    return GetValue(IndexName(index, name), value);
}

const char* ZcomContainer::GetString(const char* path) const {
    ZcomContainerEntry* entry = Find(path);
    if (entry == nullptr || entry->GetType() != ZCOM_TYPE_STRING) return nullptr;
    // The returned text belongs to the entry, with the same lifetime; null means the path is
    // missing or is not a string.
    return static_cast<ZcomStringEntry*>(entry)->GetText().GetText();
}

const char* ZcomContainer::GetString(uint32_t index) const {
    char name[16];
    return GetString(IndexName(index, name));
}

const char16_t* ZcomContainer::GetWString(const char* path) const {
    ZcomContainerEntry* entry = Find(path);
    if (entry == nullptr || entry->GetType() != ZCOM_TYPE_WSTRING) return nullptr;
    return static_cast<ZcomWStringEntry*>(entry)->GetText().GetText();
}

// Gives the child itself, which the tree still owns. GetContainer, below, copies it instead.
bool ZcomContainer::GetContainerEntry(const char* path, ZcomContainer*& container) const {
    container = AsContainer(Find(path));
    return container != nullptr;
}

bool ZcomContainer::GetContainer(const char* path, ZcomContainer& target) const {
    ZcomContainer* source = AsContainer(Find(path));
    if (source == nullptr) return false;
    // Assign builds the copy aside, so target may be source or one of its ancestors.
    target.Assign(*source);
    return true;
}

bool ZcomContainer::GetContainer(uint32_t index, ZcomContainer& target) const {
    char name[16];
    return GetContainer(IndexName(index, name), target);
}

// Takes ownership in every case: the entry is deleted when the path exists already or cannot be
// added.
bool ZcomContainer::SetNew(const char* path, ZcomContainerEntry* entry) {
    if (Find(path) != nullptr || !AddEntry(path, entry)) {
        delete entry;
        return false;
    }
    return true;
}

bool ZcomContainer::SetUChar(const char* path, unsigned char value) {
    return SetNew(path, new ZcomValueEntry<unsigned char>(value));
}

bool ZcomContainer::SetUShort(const char* path, unsigned short value) {
    return SetNew(path, new ZcomValueEntry<unsigned short>(value));
}

bool ZcomContainer::SetInt(const char* path, int value) {
    return SetNew(path, new ZcomValueEntry<int>(value));
}

bool ZcomContainer::SetUInt(const char* path, unsigned int value) {
    return SetNew(path, new ZcomValueEntry<unsigned int>(value));
}

bool ZcomContainer::SetString(const char* path, const char* text) {
    return SetNew(path, new ZcomStringEntry(text));
}

bool ZcomContainer::SetWString(const char* path, const char16_t* text) {
    return SetNew(path, new ZcomWStringEntry(text));
}

bool ZcomContainer::SetWString(uint32_t index, const char16_t* text) {
    char name[16];
    return SetWString(IndexName(index, name), text);
}

bool ZcomContainer::SetContainer(const char* path, const ZcomContainer& container) {
    // The stored clone lists its children in reverse of the order in container.
    return SetNew(path, container.Clone());
}

bool ZcomContainer::SetContainer(uint32_t index, const ZcomContainer& container) {
    char name[16];
    return SetContainer(IndexName(index, name), container);
}

bool ZcomContainer::Write(ZcomStream& stream) const {
    // Writes the base part first, then the child count as int32, then each child as its int16 code
    // followed by its own form, starting from the head.
    if (!ZcomContainerEntry::Write(stream) || !stream.WriteInt32(int32_t(count_))) return false;
    for (const ZcomContainerEntry* e = head_; e != nullptr; e = e->next_) {
        if (!stream.WriteInt16(e->GetType()) || !e->Write(stream)) return false;
    }
    return true;
}

bool ZcomContainer::Read(ZcomStream& stream) {
    // One entry allowance covers the whole tree and is passed by reference into every nested
    // container.
    uint32_t entries_left = kMaxReadEntries;
    return ReadAtDepth(stream, 0, entries_left);
}

bool ZcomContainer::ReadAtDepth(ZcomStream& stream, int depth, uint32_t& entries_left) {
    // Clear runs only after the base part has been read. A failure after that leaves this
    // container holding only the children read so far.
    if (!ZcomContainerEntry::Read(stream)) return false;
    Clear();
    int32_t count = 0;
    if (!stream.ReadInt32(count)) return false;
    // count is read as signed, so a negative count is compared here as a large uint32. Example:
    // with 10 entries left, a count of 11 is refused.
    if (uint32_t(count) > entries_left) {
        stream.SetError(ZCOM_ERROR_NOT_CONNECTED);
        return false;
    }
    // Each announced child needs at least kMinChildBytes. So 100 children claim at least 700
    // bytes, and the stream can refuse them before any child is built.
    if (!stream.AcceptCount(uint64_t(uint32_t(count)) * kMinChildBytes)) return false;
    // The whole count is charged up front, so nested containers draw only on what remains.
    entries_left -= uint32_t(count);
    for (uint32_t i = 0; i < uint32_t(count); ++i) {
        int16_t code = 0;
        if (!stream.ReadInt16(code)) return false;
        // An unknown code is refused below; it builds nothing.
        if (!stream.HoldBuilt(BuiltEntryBytes(uint16_t(code)))) return false;
        // The HoldBuilt charge above comes before this allocation. An unknown code charges 0 and
        // is then refused.
        ZcomContainerEntry* entry = CreateEntry(uint16_t(code));
        // The form carries no length by which an unknown entry could be
        // skipped: reading on would take its bytes for further entries.
        if (entry == nullptr || (entry->GetType() == ZCOM_TYPE_CONTAINER && depth >= kMaxReadDepth)) {
            delete entry;
            stream.SetError(ZCOM_ERROR_NOT_CONNECTED);
            return false;
        }
        // A container child recurses with depth + 1 and the shared allowance; at kMaxReadDepth it
        // was refused above, which bounds the recursion.
        bool read = entry->GetType() == ZCOM_TYPE_CONTAINER
                        ? static_cast<ZcomContainer*>(entry)->ReadAtDepth(stream, depth + 1, entries_left)
                        : entry->Read(stream);
        // A Read that returns true but leaves the stream in error still fails the whole read.
        if (!read || !stream.IsOk()) {
            delete entry;
            stream.SetError(ZCOM_ERROR_NOT_CONNECTED);
            return false;
        }
        // Children are pushed to the front, so the list ends in reverse of the written order. When
        // two children share a name, the one read later is the one lookups find.
        PushFront(entry);
    }
    return stream.IsOk();
}

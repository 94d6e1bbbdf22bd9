#include "imageio/stored_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr uint8_t kMagic[4] = {0x35, 0x36, 0x54, 0x4C};  // "56TL"

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Node of a code tree; -1 marks a missing child. A node with a value and
// no children is a leaf.
struct TreeNode {
    uint64_t count = 0;
    int32_t child[2] = {-1, -1};
    int32_t value = -1;
};

// Inserts `node` in front of the first list item whose count is equal or
// larger, so among equal counts the newer item comes first.
void InsertByCount(std::vector<int32_t>& list, const std::vector<TreeNode>& nodes, int32_t node) {
    auto pos = std::find_if(list.begin(), list.end(),
                            [&](int32_t other) { return nodes[other].count >= nodes[node].count; });
    list.insert(pos, node);
}

}  // namespace

int32_t HuffmanCodec::Encode(uint8_t** blob, const uint8_t* data, size_t length) {
    *blob = nullptr;
    entryCount_ = 0;
    bitCount_ = 0;
    if (length > std::numeric_limits<uint32_t>::max() || (length > 0 && data == nullptr)) return -1;

    uint64_t counts[256] = {};
    for (size_t i = 0; i < length; ++i) ++counts[data[i]];

    // Build the code tree by repeatedly merging the two front items of the
    // count-ordered list.
    std::vector<TreeNode> nodes;
    nodes.reserve(511);
    std::vector<int32_t> list;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] == 0) continue;
        TreeNode leaf;
        leaf.count = counts[v];
        leaf.value = v;
        nodes.push_back(leaf);
        InsertByCount(list, nodes, int32_t(nodes.size() - 1));
    }
    while (list.size() > 1) {
        TreeNode inner;
        inner.child[0] = list[0];
        inner.child[1] = list[1];
        inner.count = nodes[list[0]].count + nodes[list[1]].count;
        list.erase(list.begin(), list.begin() + 2);
        nodes.push_back(inner);
        InsertByCount(list, nodes, int32_t(nodes.size() - 1));
    }

    // Assign codes depth first; a lone leaf at the root gets length 0.
    HuffmanCodeEntry byValue[256] = {};
    uint64_t bits = 0;
    if (!list.empty()) {
        struct Visit {
            int32_t node;
            uint32_t code;
            uint32_t depth;
        };
        std::vector<Visit> stack{{list[0], 0, 0}};
        while (!stack.empty()) {
            Visit v = stack.back();
            stack.pop_back();
            const TreeNode& n = nodes[v.node];
            if (n.child[0] < 0) {
                HuffmanCodeEntry e;
                e.code = v.code;
                e.length = uint8_t(v.depth);
                e.value = uint8_t(n.value);
                table_[entryCount_++] = e;
                byValue[n.value] = e;
                bits += n.count * v.depth;
                continue;
            }
            if (v.depth >= kStoredMaxCodeLength) {
                entryCount_ = 0;
                return -1;  // codes would not fit the 32-bit code field
            }
            stack.push_back({n.child[1], (v.code << 1) | 1u, v.depth + 1});
            stack.push_back({n.child[0], v.code << 1, v.depth + 1});
        }
    }
    std::stable_sort(table_, table_ + entryCount_, [](const HuffmanCodeEntry& a, const HuffmanCodeEntry& b) {
        return a.length < b.length;
    });
    bitCount_ = bits;

    const uint64_t used = kStoredHeaderSize + uint64_t(kStoredEntrySize) * entryCount_ + (bits + 7) / 8;
    const uint64_t total = (used + 3) & ~uint64_t(3);
    if (bits > std::numeric_limits<uint32_t>::max() ||
        total > uint64_t(std::numeric_limits<int32_t>::max())) {
        return -1;
    }
    uint8_t* out = static_cast<uint8_t*>(std::malloc(size_t(total)));
    if (out == nullptr) return -1;
    std::memset(out, 0, size_t(total));

    std::memcpy(out, kMagic, 4);
    WriteU32(out + 4, uint32_t(length));
    WriteU32(out + 8, uint32_t(bits));
    WriteU32(out + 12, entryCount_);
    uint8_t* entry = out + kStoredHeaderSize;
    for (uint32_t i = 0; i < entryCount_; ++i, entry += kStoredEntrySize) {
        WriteU32(entry, table_[i].code);
        entry[4] = table_[i].length;
        entry[5] = table_[i].value;
    }

    // Append each byte's code, most significant bit first.
    uint8_t* stream = entry;
    uint64_t acc = 0;
    uint32_t pending = 0;
    for (size_t i = 0; i < length; ++i) {
        const HuffmanCodeEntry& e = byValue[data[i]];
        acc = (acc << e.length) | e.code;
        pending += e.length;
        while (pending >= 8) {
            pending -= 8;
            *stream++ = uint8_t(acc >> pending);
        }
        acc &= (uint64_t(1) << pending) - 1;
    }
    if (pending > 0) *stream = uint8_t(acc << (8 - pending));

    *blob = out;
    return int32_t(total);
}

int64_t HuffmanCodec::AnnouncedLength(const uint8_t* blob, size_t blobSize) {
    if (blob == nullptr || blobSize < 4 || std::memcmp(blob, kMagic, 4) != 0) return kStoredBadMagic;
    if (blobSize < kStoredHeaderSize) return kStoredTruncated;
    return ReadU32(blob + 4);
}

int32_t HuffmanCodec::Decode(uint8_t* out, size_t capacity, const uint8_t* blob, size_t blobSize) {
    const int64_t announced = AnnouncedLength(blob, blobSize);
    if (announced < 0) return int32_t(announced);
    const uint32_t n = uint32_t(announced);
    if (n > capacity) return kStoredTooLong;
    if (n > uint32_t(std::numeric_limits<int32_t>::max())) return kStoredTooLong;
    const uint32_t bits = ReadU32(blob + 8);
    const uint32_t entries = ReadU32(blob + 12);
    if (entries > 256) return kStoredBadCodeTable;
    const uint64_t streamStart = kStoredHeaderSize + uint64_t(kStoredEntrySize) * entries;
    if (streamStart + (uint64_t(bits) + 7) / 8 > blobSize) return kStoredTruncated;
    if (n == 0) return (entries == 0 && bits == 0) ? 0 : kStoredBadCodeTable;
    if (entries == 0) return kStoredBadCodeTable;

    // Build the decoding tree. A complete prefix code of e entries has
    // exactly 2e - 1 nodes; needing more proves the table broken.
    const size_t maxNodes = size_t(2) * entries - 1;
    std::vector<TreeNode> nodes(1);
    nodes.reserve(maxNodes);
    const uint8_t* entry = blob + kStoredHeaderSize;
    for (uint32_t i = 0; i < entries; ++i, entry += kStoredEntrySize) {
        const uint32_t code = ReadU32(entry);
        const uint32_t len = entry[4];
        if (len > kStoredMaxCodeLength || (len < 32 && (code >> len) != 0)) return kStoredBadCodeTable;
        int32_t node = 0;
        for (uint32_t k = len; k-- > 0;) {
            if (nodes[node].value >= 0) return kStoredBadCodeTable;  // a code runs through a leaf
            const int bit = (code >> k) & 1u;
            if (nodes[node].child[bit] < 0) {
                if (nodes.size() >= maxNodes) return kStoredBadCodeTable;
                nodes[node].child[bit] = int32_t(nodes.size());
                nodes.emplace_back();
            }
            node = nodes[node].child[bit];
        }
        if (nodes[node].value >= 0 || nodes[node].child[0] >= 0 || nodes[node].child[1] >= 0) {
            return kStoredBadCodeTable;  // duplicate code or a prefix of another
        }
        nodes[node].value = entry[5];
    }
    for (const TreeNode& node : nodes) {
        const bool leaf = node.value >= 0;
        if (!leaf && (node.child[0] < 0 || node.child[1] < 0)) return kStoredBadCodeTable;
    }

    // A lone code of length 0: the root is the only leaf and the stream
    // is empty; the block stands for n copies of its byte value.
    if (nodes[0].value >= 0) {
        if (bits != 0) return kStoredBadCodeTable;
        std::memset(out, nodes[0].value, n);
        return int32_t(n);
    }

    const uint8_t* stream = blob + streamStart;
    uint32_t written = 0;
    int32_t node = 0;
    for (uint32_t t = 0; t < bits; ++t) {
        const int bit = (stream[t >> 3] >> (7 - (t & 7))) & 1;
        node = nodes[node].child[bit];
        if (nodes[node].value >= 0) {
            if (written == n) return kStoredOverrun;
            out[written++] = uint8_t(nodes[node].value);
            node = 0;
        }
    }
    if (node != 0 || written != n) return kStoredShortStream;
    return int32_t(n);
}

// Lines, wrapping, scrolling and searching of the output window.
#include "output_buffer.h"

#include <algorithm>

namespace {

// A cut inside a word moves back to a space at most this far.
constexpr int kWordLookBack = 8;

// Only CR and LF end a display piece; other control characters stay in the text.
bool IsBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

}  // namespace

// Render puts a space on each side of the prefix, hence the 2. The floor of 10 stays above
// kWordLookBack, so a cut moved back to a space never leaves an empty piece. Example: 80 columns
// and a 5-character prefix give 73.
int COutputBuffer::TextWidth(const COutputLine& line) const {
    return std::max(columns_ - int(line.prefix.size()) - 2, 10);
}

// A hex byte takes three characters ("AB "), a character byte one. With both on, a width of 73
// gives 73 / 4 = 18 bytes. This needs hex_ or ascii_ nonzero, as SetBinaryDisplay keeps them.
int COutputBuffer::BytesPerLine(int width) const {
    const int per_byte = (hex_ ? 3 : 0) + (ascii_ ? 1 : 0);
    return std::max(width / per_byte, 1);
}

// Empty text still yields one piece {0,0}. Break characters belong to no piece: CRLF is skipped as
// two, a lone CR or LF as one. At a width cut, a space within 8 characters moves the cut back so
// the space starts the next piece. Example: width 10 and "hello wonderful" give "hello", then "
// wonderful".
std::vector<COutputBuffer::Piece> COutputBuffer::Pieces(const QString& text, int width) const {
    std::vector<Piece> pieces;
    const int length = int(text.size());
    int pos = 0;
    for (;;) {
        const int limit = std::min(length, pos + width);
        int stop = pos;
        while (stop < limit && !IsBreak(text[stop])) ++stop;
        if (stop == length) {
            pieces.push_back({pos, length - pos});
            return pieces;
        }
        int next = stop;
        if (stop < limit) {
            next = stop + ((text[stop] == QLatin1Char('\r') && stop + 1 < length &&
                            text[stop + 1] == QLatin1Char('\n'))
                               ? 2
                               : 1);
        } else {
            const bool at_space =
                text[stop] == QLatin1Char(' ') || (stop + 1 < length && text[stop + 1] == QLatin1Char(' '));
            if (!at_space) {
                for (int j = stop; j > pos && j + kWordLookBack > stop; --j) {
                    if (text[j - 1] == QLatin1Char(' ')) {
                        stop = j - 1;
                        break;
                    }
                }
            }
            next = stop;
        }
        pieces.push_back({pos, stop - pos});
        pos = next;
    }
}

// Raw data counts one display line per BytesPerLine bytes, rounded up, plus one for non-empty
// text, and ignores text_position. Example: 40 bytes at 18 per line give 3, or 4 with text.
// Otherwise the answer is the last piece starting at or before the position.
int COutputBuffer::CountLines(const COutputLine& line, int text_position) const {
    const int width = TextWidth(line);
    if (!line.raw_data.IsEmpty()) {
        const int per_line = BytesPerLine(width);
        const int dump = (int(line.raw_data.GetLength()) + per_line - 1) / per_line;
        const int with_text = dump + (line.text.isEmpty() ? 0 : 1);
        return with_text;
    }
    const std::vector<Piece> pieces = Pieces(line.text, width);
    if (text_position < 0) return int(pieces.size());
    int holding = 1;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].start <= text_position) holding = int(i) + 1;
    return holding;
}

// Each rendered line has a matching piece at the same index for Visible. Dump rows get start -1,
// so they are never highlighted.
std::vector<QString> COutputBuffer::Render(const COutputLine& line, std::vector<Piece>* pieces_out) const {
    const int m = int(line.prefix.size());
    const int width = TextWidth(line);
    const QString first = QLatin1Char(' ') + line.prefix + QLatin1Char(' ');
    const QString later(m + 2, QLatin1Char(' '));
    std::vector<QString> out;
    std::vector<Piece> pieces;
    auto add = [&](const QString& content) {
        QString text = (out.empty() ? first : later) + content;
        // Every line is padded to columns + 1 characters so it covers the whole row.
        if (text.size() < columns_ + 1) text += QString(columns_ + 1 - int(text.size()), QLatin1Char(' '));
        out.push_back(text);
    };
    if (!line.raw_data.IsEmpty()) {
        static const char kDigits[] = "0123456789ABCDEF";
        const uint32_t per_line = uint32_t(BytesPerLine(width));
        const uint32_t length = line.raw_data.GetLength();
        for (uint32_t start = 0; start < length; start += per_line) {
            const uint32_t end = std::min(length, start + per_line);
            QString dump;
            if (hex_) {
                for (uint32_t i = start; i < end; ++i) {
                    const uint8_t b = line.raw_data.At(i);
                    dump += QLatin1Char(kDigits[b >> 4]);
                    dump += QLatin1Char(kDigits[b & 15]);
                    dump += QLatin1Char(' ');
                }
                // A short last row is padded to full hex width so its characters line up with the
                // rows above. Example: 5 of 18 bytes add 39 spaces.
                dump += QString(int(per_line - (end - start)) * 3, QLatin1Char(' '));
            }
            if (ascii_)
                for (uint32_t i = start; i < end; ++i) {
                    const uint8_t b = line.raw_data.At(i);
                    dump += b == 0 ? QLatin1Char(' ') : QChar(b);
                }
            pieces.push_back({-1, 0});
            add(dump);
        }
        // In raw mode the text is a single display line, cut to the width with its breaks turned
        // to spaces, matching CountLines' extra line.
        if (!line.text.isEmpty()) {
            QString text = line.text.left(width);
            for (QChar& c : text)
                if (IsBreak(c)) c = QLatin1Char(' ');
            pieces.push_back({0, int(text.size())});
            add(text);
        }
    } else {
        pieces = Pieces(line.text, width);
        for (const Piece& piece : pieces) add(line.text.mid(piece.start, piece.length));
    }
    if (pieces_out != nullptr) *pieces_out = pieces;
    return out;
}

// The size counts the UTF-8 bytes of prefix and text, the raw length and kLineOverhead. Eviction
// runs from the front until the total fits, so a line larger than the whole budget is dropped too.
void COutputBuffer::AddLine(const std::string& prefix, const std::string& text, const CByteBuffer& raw,
                            uint32_t color) {
    COutputLine line;
    line.prefix = QString::fromUtf8(prefix.data(), int(prefix.size()));
    line.text = QString::fromUtf8(text.data(), int(text.size()));
    line.raw_data = raw;
    line.color = color;
    line.size = uint32_t(prefix.size() + text.size()) + raw.GetLength() + kLineOverhead;
    line.display_lines = CountLines(line);
    total_size_ += line.size;
    total_lines_ += line.display_lines;
    lines_.push_back(std::move(line));
    while (total_size_ > buffer_size_ && !lines_.empty()) {
        const COutputLine& oldest = lines_.front();
        total_size_ -= oldest.size;
        total_lines_ -= oldest.display_lines;
        // If the scroll position lies inside the dropped entry, the view returns to following the
        // end. Otherwise both indices shift. Example: top entry 5 at position 30, dropping 4
        // lines, gives entry 4 at 26.
        if (top_entry_ != 0) {
            if (position_ < oldest.display_lines) {
                top_entry_ = 0;
            } else {
                --top_entry_;
                position_ -= oldest.display_lines;
            }
        }
        // found_entry_ is 1-based. Dropping the found entry clears the found display line;
        // otherwise that line moves up by the dropped lines, never below 0.
        if (found_entry_ > 0 && --found_entry_ == 0) found_display_line_ = 0;
        if (found_display_line_ > 0)
            found_display_line_ = std::max(found_display_line_ - oldest.display_lines, 0);
        lines_.pop_front();
    }
    // Before SetReady(true), range and position wait for Layout.
    if (ready_) {
        range_ = std::max(total_lines_ - rows_, 0);
        if (top_entry_ == 0) position_ = range_;
    }
}

// Zeroing columns and rows along with relayout_ makes the next Layout recount whatever size it
// gets.
void COutputBuffer::Clear() {
    lines_.clear();
    total_lines_ = range_ = position_ = 0;
    found_display_line_ = found_entry_ = 0;
    total_size_ = 0;
    columns_ = rows_ = 0;
    relayout_ = true;
    top_entry_ = 0;
}

bool COutputBuffer::SetBinaryDisplay(int hex, int ascii) {
    if (hex == 0 && ascii == 0) hex = ascii = 1;
    if (hex == hex_ && ascii == ascii_) return false;
    hex_ = hex;
    ascii_ = ascii;
    // Bytes per line change, so every raw line's count must be redone in Layout.
    relayout_ = true;
    return true;
}

void COutputBuffer::Recount() {
    total_lines_ = 0;
    for (COutputLine& line : lines_) {
        line.display_lines = CountLines(line);
        total_lines_ += line.display_lines;
    }
}

int COutputBuffer::LinesBefore(int entry) const {
    int sum = 0;
    for (int i = 0; i < entry && i < int(lines_.size()); ++i) sum += lines_[size_t(i)].display_lines;
    return sum;
}

// Past the last line it returns lines_.size(), with the total as first line.
int COutputBuffer::EntryAt(int display_line, int* first_line) const {
    int first = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (display_line < first + lines_[i].display_lines) {
            if (first_line != nullptr) *first_line = first;
            return int(i);
        }
        first += lines_[i].display_lines;
    }
    if (first_line != nullptr) *first_line = first;
    return int(lines_.size());
}

bool COutputBuffer::Layout(int columns, int rows) {
    const int old_range = range_;
    // The position returns to the first display line of the 1-based top entry. In follow mode, or
    // past the new range, it goes to the end.
    if (columns != columns_ || rows != rows_ || relayout_) {
        columns_ = columns;
        rows_ = rows;
        relayout_ = false;
        Recount();
        position_ = top_entry_ > 0 ? LinesBefore(top_entry_ - 1) : 0;
        range_ = std::max(total_lines_ - rows_, 0);
        if (top_entry_ == 0 || position_ > range_) position_ = range_;
    }
    return range_ != old_range;
}

// Reaching the last page, or content that fits, resumes following; otherwise the 1-based entry at
// the top is kept.
void COutputBuffer::FollowTopEntry() {
    if (total_lines_ <= rows_ || position_ == total_lines_ - rows_)
        top_entry_ = 0;
    else
        top_entry_ = EntryAt(position_, nullptr) + 1;
}

std::vector<CDisplayLine> COutputBuffer::Visible() {
    FollowTopEntry();
    std::vector<CDisplayLine> out;
    int first = 0;
    size_t entry = size_t(EntryAt(position_, &first));
    int skip = position_ - first;
    while (int(out.size()) < rows_ + 1 && entry < lines_.size()) {
        const COutputLine& line = lines_[entry];
        std::vector<Piece> pieces;
        const std::vector<QString> rendered = Render(line, &pieces);
        const int text_column = int(line.prefix.size()) + 2;
        // Only the first entry skips the display lines above the position. The inclusive found_end
        // becomes exclusive and is clipped to the piece. Example: prefix 5 (text column 7), found
        // 12..15 in a piece starting at 10 give columns 9 to 13.
        for (size_t i = size_t(skip); i < rendered.size() && int(out.size()) < rows_ + 1; ++i) {
            CDisplayLine shown{rendered[i], line.color, -1, -1};
            const Piece& piece = pieces[i];
            if (line.found_start >= 0 && piece.start >= 0) {
                const int from = std::max(line.found_start, piece.start);
                const int to = std::min(line.found_end + 1, piece.start + piece.length);
                if (from < to) {
                    shown.found_from = text_column + from - piece.start;
                    shown.found_to = text_column + to - piece.start;
                }
            }
            out.push_back(shown);
        }
        skip = 0;
        ++entry;
    }
    while (int(out.size()) < rows_ + 1) out.push_back({QString(columns_ + 1, QLatin1Char(' ')), 0, -1, -1});
    return out;
}

bool COutputBuffer::ScrollTo(int position) {
    // Example: 100 display lines and 30 rows allow positions 0 to 70.
    position = std::clamp(position, 0, std::max(total_lines_ - rows_, 0));
    if (position == position_) return false;
    position_ = position;
    FollowTopEntry();
    return true;
}

bool COutputBuffer::PageDown() {
    if (total_lines_ <= rows_) return false;
    // Example: 100 lines, 30 rows: position 30 goes to 60, position 50 stops at 70.
    return ScrollTo(position_ < total_lines_ - 2 * rows_ ? position_ + rows_ : total_lines_ - rows_);
}

COutputBuffer::FindResult COutputBuffer::Repeat(bool backward) {
    if (search_text_.isEmpty()) return FindResult::kNoSearch;
    return Find(search_text_, search_case_, backward);
}

COutputBuffer::FindResult COutputBuffer::Find(const QString& text, bool case_sensitive, bool backward) {
    if (text.isEmpty()) return FindResult::kEmptyText;
    search_text_ = text;
    search_case_ = case_sensitive;
    const Qt::CaseSensitivity cs = case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int start = 0;
    // A hit still on screen (found_display_line_ is 1-based) continues from its entry, whose found
    // marks move the search past it. Otherwise old marks are cleared and the search starts at the
    // top row, or at the last visible row when going backward.
    if (found_entry_ > 0 && found_display_line_ > position_ && found_display_line_ <= position_ + rows_) {
        start = found_entry_ - 1;
    } else {
        if (found_entry_ > 0 && found_entry_ <= int(lines_.size()))
            lines_[size_t(found_entry_ - 1)].found_start = lines_[size_t(found_entry_ - 1)].found_end = -1;
        found_entry_ = 0;
        const int last_visible = std::min(position_ + std::max(rows_, 1) - 1, total_lines_ - 1);
        start = EntryAt(backward ? std::max(last_visible, 0) : position_, nullptr);
    }
    // EntryAt may return lines_.size(), hence the clamp; no lines gives -1 and skips the loop.
    if (lines_.empty()) start = -1;
    start = std::min(start, int(lines_.size()) - 1);
    for (int i = start; i >= 0 && i < int(lines_.size()); i += backward ? -1 : 1) {
        COutputLine& line = lines_[size_t(i)];
        int hit = -1;
        if (!backward) {
            hit = int(line.text.indexOf(text, line.found_end >= 0 ? line.found_end + 1 : 0, cs));
        } else {
            const int before = line.found_start >= 0 ? line.found_start : int(line.text.size());
            if (before > 0) {
                hit = int(line.text.lastIndexOf(text, before - 1, cs));
                if (hit >= 0 && hit >= before) hit = -1;
            }
        }
        // Clearing the marks makes a later visit to this line search it whole.
        if (hit < 0) {
            line.found_start = line.found_end = -1;
            continue;
        }
        line.found_start = hit;
        line.found_end = hit + int(text.size()) - 1;
        found_entry_ = i + 1;
        // 0-based display line of the hit. Unless it lies below the top row and inside the window,
        // the view scrolls to leave one line above it. Example: a hit at 50 with position 0 and 30
        // rows scrolls to 49.
        const int display = LinesBefore(i) + CountLines(line, hit) - 1;
        if (display <= position_ || display > position_ + rows_ - 1) ScrollTo(display == 0 ? 0 : display - 1);
        found_display_line_ = display + 1;
        return FindResult::kFound;
    }
    found_entry_ = 0;
    found_display_line_ = 0;
    return FindResult::kNotFound;
}

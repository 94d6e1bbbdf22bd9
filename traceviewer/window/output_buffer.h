// COutputBuffer: the contents and scroll state of the output window without
// the widget. Lines enter at the end and leave at the front when their
// total size exceeds the byte budget; each is wrapped to the window's
// columns (a cut inside a word moves back to a space within 8 characters),
// raw data is dumped as hex and/or characters. The top entry is 0 while the
// view follows the end, else the 1-based index of the entry shown at the
// top, so arriving lines do not move a view the user scrolled up.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "receiver/byte_buffer.h"

struct COutputLine {
    QString prefix;
    QString text;
    CByteBuffer raw_data;
    uint32_t size = 0;   // bytes counted against the budget
    uint32_t color = 0;  // 0x00BBGGRR
    int found_start = -1, found_end = -1;
    int display_lines = 0;
};

// One display line as painted.
struct CDisplayLine {
    QString text;
    uint32_t color = 0;
    // Characters of `text` drawn on white (found text), or -1.
    int found_from = -1, found_to = -1;
};

class COutputBuffer {
  public:
    enum class FindResult { kEmptyText, kFound, kNotFound, kNoSearch };
    static constexpr uint32_t kLineOverhead = 56;

    void AddLine(const std::string& prefix, const std::string& text, const CByteBuffer& raw, uint32_t color);
    void Clear();
    // Unchanged values do nothing; both 0 become both 1. True when changed.
    bool SetBinaryDisplay(int hex, int ascii);
    void SetBufferSize(uint32_t bytes) { buffer_size_ = bytes; }
    uint32_t GetBufferSize() const { return buffer_size_; }

    // Lays the lines out for the visible area, keeping the top entry at the
    // top; true when the scroll range changed.
    bool Layout(int columns, int rows);
    // rows + 1 display lines from the scroll position; fixes the top entry
    // and the found display line.
    std::vector<CDisplayLine> Visible();

    // Scroll actions; true when the position changed.
    bool ScrollTo(int position);
    bool LineUp() { return ScrollTo(position_ - 1); }
    bool LineDown() { return position_ < total_lines_ - rows_ && ScrollTo(position_ + 1); }
    bool PageUp() { return ScrollTo(position_ - rows_); }
    bool PageDown();
    bool Home() { return ScrollTo(0); }
    bool End() { return ScrollTo(total_lines_ > rows_ ? total_lines_ - rows_ : 0); }

    FindResult Find(const QString& text, bool case_sensitive, bool backward);
    FindResult FindNext() { return Repeat(false); }
    FindResult FindPrevious() { return Repeat(true); }

    // Display lines of a line at the present width; with a text position,
    // the 1-based display line that holds it.
    int CountLines(const COutputLine& line, int text_position = -1) const;

    const std::deque<COutputLine>& Lines() const { return lines_; }
    int TotalDisplayLines() const { return total_lines_; }
    int ScrollRange() const { return range_; }
    int ScrollPosition() const { return position_; }
    int TopEntry() const { return top_entry_; }
    int Rows() const { return rows_; }
    uint32_t TotalSize() const { return total_size_; }
    void SetReady(bool ready) { ready_ = ready; }

  private:
    struct Piece {
        int start, length;
    };
    int TextWidth(const COutputLine& line) const;
    std::vector<Piece> Pieces(const QString& text, int width) const;
    int BytesPerLine(int width) const;
    std::vector<QString> Render(const COutputLine& line, std::vector<Piece>* pieces) const;
    void Recount();
    // The entry (0-based) that holds a display line, and that line's first
    // display line.
    int EntryAt(int display_line, int* first_line) const;
    int LinesBefore(int entry) const;
    void FollowTopEntry();
    FindResult Repeat(bool backward);

    std::deque<COutputLine> lines_;
    int columns_ = 0, rows_ = 0;
    int hex_ = 1, ascii_ = 1;
    int total_lines_ = 0, range_ = 0, position_ = 0;
    int top_entry_ = 0;
    bool relayout_ = true;
    uint32_t buffer_size_ = 10000, total_size_ = 0;
    QString search_text_;
    bool search_case_ = false;
    int found_entry_ = 0, found_display_line_ = 0;
    bool ready_ = false;
};

#pragma once

namespace ondrix {

// Geometry of the channel grid: one row block per 32-electrode module, split
// into 1, 2 or 4 rows, a letter column on the left and, optionally, the row of
// the eight extra inputs below a small gap.
class ChannelGridLayout {
  public:
    static constexpr int kExgModule = 8;
    static constexpr int kExgInputs = 8;

    struct Hit {
        int module = -1;     // 0 ... 7, 8 = extra row; -1 nothing
        int electrode = -1;  // -1 with a module: its letter column
        bool Cell() const { return module >= 0 && electrode >= 0; }
        bool Letter() const { return module >= 0 && electrode < 0; }
        bool operator==(const Hit&) const = default;
    };

    // A negative count or exg flag, or rowsPerModule 0, keeps that setting;
    // a negative rowsPerModule picks the split from the size.
    void SetLayout(int rowsPerModule, int count, int exg);
    // Client size in pixels; picks the split and computes the cell sizes.
    void Resize(int width, int height);

    Hit HitTest(int x, int y) const;
    // Slot of a cell hit (module * 32 + electrode, 256 + k for extras).
    static int SlotOf(const Hit& hit);

    int Count() const { return count_; }
    int Modules() const { return modules_; }
    int RowsPerModule() const { return rowsPerModule_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    bool ExgShown() const { return exgShown_; }
    int Gap() const { return exgShown_ ? 2 : 0; }
    // Grid columns one extra input spans.
    int ExgSpan() const { return rowsPerModule_ <= 3 ? 2 : 1; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int GridWidth() const { return gridWidth_; }
    int GridHeight() const { return gridHeight_; }

  private:
    void Recount();
    void AutoSplit();
    void ComputeCells();
    int LineCount() const { return exgShown_ ? rows_ + 1 : rows_; }

    int count_ = 0;
    int modules_ = 2;
    int rowsPerModule_ = 2;
    int columns_ = 16;
    int rows_ = 4;
    bool exgShown_ = true;
    int width_ = 0;
    int height_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int gridWidth_ = 0;
    int gridHeight_ = 0;
};

}  // namespace ondrix

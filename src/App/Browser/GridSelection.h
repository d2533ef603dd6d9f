#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The grid's selected item indexes as a bit-set, with the anchor of range
// selection. Mouse gestures report what they newly selected and deselected,
// so the grid can write the change back and focus the right file; assigning
// from the state object reports nothing.
class GridSelection {
public:
    struct Change {
        std::vector<int> selected;   // ascending
        std::vector<int> deselected; // ascending
        bool isEmpty() const { return selected.empty() && deselected.empty(); }
        bool operator==(const Change&) const = default;
    };

    // `count` items, none selected, no anchor.
    void reset(int count);
    int count() const { return m_count; }
    bool contains(int index) const;
    int selectedCount() const;
    std::vector<int> indexes() const;
    std::optional<int> anchor() const { return m_anchor; }

    // The selection the state object holds; indexes out of range are ignored.
    // The anchor stays while it is still selected.
    void assign(const std::vector<int>& indexes);
    bool operator==(const std::vector<int>& indexes) const;

    // A plain click: that item alone, and the anchor.
    Change click(int index);
    // Ctrl+click: flips the item and makes it the anchor.
    Change toggle(int index);
    // Shift+click: what was selected when the anchor was set plus the range
    // from the anchor to `index` (no anchor: the lowest selected item, else
    // `index` itself).
    Change extendTo(int index);
    // A click on the background.
    Change clear();

    // Rubber band: `adding` (Shift or Ctrl held) keeps what was selected
    // before the band; each update makes the selection that plus the items
    // in the band.
    void beginBand(bool adding);
    Change updateBand(const std::vector<int>& inBand);
    void endBand();

private:
    using Words = std::vector<std::uint64_t>;

    bool valid(int index) const { return index >= 0 && index < m_count; }
    static void set(Words& words, int index, bool on);
    static bool test(const Words& words, int index);
    // Makes `next` the selection and reports the difference.
    Change replace(Words next);
    // ... and makes `index` the anchor of later ranges.
    Change replaceAnchoredAt(Words next, int index);

    int m_count = 0;
    Words m_bits;
    std::optional<int> m_anchor;
    Words m_anchorBase; // the selection when the anchor was set
    std::optional<Words> m_bandBase;
};

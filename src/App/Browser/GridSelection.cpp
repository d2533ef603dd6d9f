/*
 * Holds the selection as 64-bit words and turns a gesture into a complete new set of words, which
 * replace() compares with the current one to report what changed. Ranges and rubber bands are
 * rebuilt from a saved base, so shrinking one gives back what it no longer covers. reset() sizes
 * the words, and until it is called no index is valid.
 */
#include "App/Browser/GridSelection.h"

#include <algorithm>
#include <bit>

void GridSelection::reset(int count)
{
    m_count = std::max(0, count);
    // Rounds up to whole words: 64 items take one word, 65 take two.
    m_bits.assign(size_t((m_count + 63) / 64), 0);
    m_anchor.reset();
    m_anchorBase = m_bits;
    m_bandBase.reset();
}

// Does no range check, like test(); callers pass an index that valid() accepted or one derived
// from such indexes.
void GridSelection::set(Words& words, int index, bool on)
{
    // The one must be 64 bits wide because the shift reaches 63; index 70 is bit 6 of word 1.
    const std::uint64_t bit = std::uint64_t(1) << (index % 64);
    if (on)
        words[size_t(index / 64)] |= bit;
    else
        words[size_t(index / 64)] &= ~bit;
}

bool GridSelection::test(const Words& words, int index)
{
    return (words[size_t(index / 64)] >> (index % 64)) & 1;
}

bool GridSelection::contains(int index) const
{
    return valid(index) && test(m_bits, index);
}

int GridSelection::selectedCount() const
{
    int n = 0;
    for (std::uint64_t w : m_bits)
        n += std::popcount(w);
    return n;
}

std::vector<int> GridSelection::indexes() const
{
    std::vector<int> out;
    for (size_t i = 0; i < m_bits.size(); ++i) {
        std::uint64_t w = m_bits[i];
        while (w) {
            out.push_back(int(i * 64) + std::countr_zero(w));
            // Drops the lowest set bit, so the loop runs once per selected item and yields them in
            // ascending order.
            w &= w - 1;
        }
    }
    return out;
}

void GridSelection::assign(const std::vector<int>& indexes)
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
    for (int i : indexes) {
        if (valid(i))
            set(m_bits, i, true);
    }
    // A surviving anchor keeps its old base too, so a range that comes back through here can still
    // shrink on the next extendTo().
    if (m_anchor && !test(m_bits, *m_anchor))
        m_anchor.reset();
    if (!m_anchor)
        m_anchorBase = m_bits;
}

bool GridSelection::operator==(const std::vector<int>& indexes) const
{
    Words other(m_bits.size(), 0);
    for (int i : indexes) {
        if (valid(i))
            set(other, i, true);
    }
    return other == m_bits;
}

GridSelection::Change GridSelection::replace(Words next)
{
    Change change;
    for (size_t i = 0; i < m_bits.size(); ++i) {
        // `next` must have as many words as m_bits, as both are read by the same position.
        std::uint64_t on = next[i] & ~m_bits[i];
        std::uint64_t off = m_bits[i] & ~next[i];
        while (on) {
            change.selected.push_back(int(i * 64) + std::countr_zero(on));
            on &= on - 1;
        }
        while (off) {
            change.deselected.push_back(int(i * 64) + std::countr_zero(off));
            off &= off - 1;
        }
    }
    m_bits = std::move(next);
    return change;
}

GridSelection::Change GridSelection::click(int index)
{
    if (!valid(index))
        return {};
    Words next(m_bits.size(), 0);
    set(next, index, true);
    return replaceAnchoredAt(std::move(next), index);
}

GridSelection::Change GridSelection::toggle(int index)
{
    if (!valid(index))
        return {};
    Words next = m_bits;
    set(next, index, !test(next, index));
    // An item switched off becomes the anchor as well; a later range includes its anchor and so
    // selects it again.
    return replaceAnchoredAt(std::move(next), index);
}

GridSelection::Change GridSelection::replaceAnchoredAt(Words next, int index)
{
    Change change = replace(std::move(next));
    m_anchor = index;
    m_anchorBase = m_bits;
    return change;
}

GridSelection::Change GridSelection::extendTo(int index)
{
    if (!valid(index))
        return {};
    if (!m_anchor) {
        const std::vector<int> selected = indexes();
        m_anchor = selected.empty() ? index : selected.front();
        m_anchorBase = m_bits;
    }
    // Starts from the base, not the current selection: after click(5), extendTo(8) selects 5 to 8,
    // and extendTo(3) then leaves 3 to 5.
    Words next = m_anchorBase;
    const auto [low, high] = std::minmax(*m_anchor, index);
    for (int i = low; i <= high; ++i)
        set(next, i, true);
    return replace(std::move(next));
}

GridSelection::Change GridSelection::clear()
{
    Change change = replace(Words(m_bits.size(), 0));
    m_anchor.reset();
    m_anchorBase = m_bits;
    return change;
}

void GridSelection::beginBand(bool adding)
{
    m_bandBase = adding ? m_bits : Words(m_bits.size(), 0);
}

GridSelection::Change GridSelection::updateBand(const std::vector<int>& inBand)
{
    if (!m_bandBase)
        beginBand(false);
    Words next = *m_bandBase;
    for (int i : inBand) {
        if (valid(i))
            set(next, i, true);
    }
    return replace(std::move(next));
}

void GridSelection::endBand()
{
    m_bandBase.reset();
    // With no anchor left, the next extendTo() starts at the lowest selected item.
    m_anchor.reset();
    m_anchorBase = m_bits;
}

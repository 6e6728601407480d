/*
 * Holds a part's records in order and hands out either borrowed pointers or, through Extract,
 * ownership.
 */
#include "demo/DemoFrame.h"

namespace sld {

TExtendedRecord* TDemoFrame::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[std::size_t(index)].get();
}

void TDemoFrame::Add(std::unique_ptr<TExtendedRecord> item)
{
    // Null is ignored, so the result of CreateRecord for an unknown id can be passed straight in.
    if (item)
        m_items.push_back(std::move(item));
}

std::unique_ptr<TExtendedRecord> TDemoFrame::Extract(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    auto item = std::move(m_items[std::size_t(index)]);
    // Later records move down by one, so their indexes change.
    m_items.erase(m_items.begin() + index);
    return item;
}

std::unique_ptr<TExtendedRecord> TDemoFrame::Extract(const TExtendedRecord* item)
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)].get() == item)
            return Extract(i);
    return nullptr;
}

} // namespace sld

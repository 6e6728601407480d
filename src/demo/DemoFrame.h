#pragma once
// The records decoded from one part, in stored order. The frame owns them:
// destroying it destroys every record still in it. Extract takes a record
// out without destroying it (start-up does that with the common part).

#include "demo/BaseType.h"

#include <memory>
#include <vector>

namespace sld {

class TDemoFrame {
public:
    int Count() const { return int(m_items.size()); }
    // The record at index, in stored order; null when index is out of range.
    TExtendedRecord* GetItem(int index) const;
    void Add(std::unique_ptr<TExtendedRecord> item);
    // Takes the record at index out of the list; the caller owns it.
    std::unique_ptr<TExtendedRecord> Extract(int index);
    // Takes the given record out of the list (null when it is not there).
    std::unique_ptr<TExtendedRecord> Extract(const TExtendedRecord* item);

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<TExtendedRecord>> m_items;
};

} // namespace sld

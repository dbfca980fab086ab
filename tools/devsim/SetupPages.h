// The device's setup blocks, one per page. They start from a folder of
// files named after their page (4.bin or page4.bin holds page 4); a save
// replaces a page's block for every later load and is also written beside
// them as pageN.saved.bin, so a test can compare what the device was sent
// (saved files are never loaded).
#pragma once

#include "tools/devsim/ControlCodec.h"

#include <cstdint>
#include <map>
#include <string>

namespace devsim {

class SetupPages {
public:
    // False with a message for a file that is not a valid block.
    bool Load(const std::string& folder, std::string* error);

    // The page's block; empty when the device has none.
    const Bytes& Get(int page) const;
    // Keeps the block; false when its file could not be written.
    bool Put(int page, Bytes block);
    std::size_t Count() const { return m_pages.size(); }

private:
    std::map<int, Bytes> m_pages;
    std::string m_folder;  // where saves are written; empty: nowhere
};

}  // namespace devsim

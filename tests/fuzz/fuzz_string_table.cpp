// Fuzz target of the string table: the file's entries (8-bit or UTF-16) and
// lookups by every entry's name and by keys around them.
#include "core/CStringTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CStringTable table;
    int nCount = table.LoadStringsFromBytes(data, size);
    if (nCount != table.GetCount()) __builtin_trap();
    for (int i = 0; i < nCount && i < 1000; ++i) {
        std::string name = table.GetName(i);
        // An exact name always answers (perhaps an earlier entry of the same name).
        if (!table.GetString(name.c_str())) __builtin_trap();
        table.GetString(("wnd_" + name + "_1").c_str());
        table.GetString(name.substr(0, name.size() / 2).c_str());
    }
    table.GetString("no_more_elements");
    return 0;
}

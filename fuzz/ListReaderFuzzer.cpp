// libFuzzer target for the checksum list reader: any bytes must give entries without a crash, a
// hang or a sanitizer report, no more entries than lines, and each entry written back as md5sum
// writes it must read back as the same entry.
#include "FuzzCheck.h"
#include "checksum/Md5List.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView contents(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<ListedDigest> entries = ParseMd5List(contents);
    Check(qsizetype(entries.size()) <= contents.count('\n') + 1);
    for (const ListedDigest& entry : entries) {
        Check(!entry.name.contains('\0'));
        // md5sum takes an empty name from a tagged line, and writes none back.
        if (entry.name.isEmpty())
            continue;
        const std::vector<ListedDigest> again = ParseMd5List(Md5ListLine(entry.digest, entry.name));
        Check(again.size() == 1 && again.front() == entry);
    }
    return 0;
}

// libFuzzer target for the language-file reader: any bytes must give a bounded text or none,
// without a crash, a hang or a sanitizer report, and names must match in any ASCII case.
#include "FuzzCheck.h"
#include "lang/IniReader.h"

#include <cstdint>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView contents(reinterpret_cast<const char*>(data), qsizetype(size));

    const std::optional<QString> text = FindIniText(contents, u"Language", u"CMD_SPLIT");
    Check(!text || text->size() <= MaxIniTextLength);
    Check(FindIniText(contents, u"lANGUAGE", u"cmd_split") == text);

    for (const auto& [section, key] : {std::pair(u"Language", u""), std::pair(u"", u"CMD_SPLIT")}) {
        const std::optional<QString> other = FindIniText(contents, section, key);
        Check(!other || other->size() <= MaxIniTextLength);
    }
    return 0;
}

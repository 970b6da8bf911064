// Any bytes given to the document reader: an answer or an error, never a crash, a hang or a read out
// of bounds. Seeds: tests/fixtures/documents/ (and the compound files tst_officedocument writes).

#include "source/officedocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const tarnwell::OfficeDocument document = tarnwell::readOfficeDocument(bytes, u"fuzz.xlsm");
    // Either a project or a reason, never both.
    if (document.project && !document.error.isEmpty())
        __builtin_trap();
    return 0;
}

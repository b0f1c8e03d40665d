// Feeds arbitrary bytes to the parameter file loader through a real file and
// checks what a load may change: with the signature, exactly the rows the file
// holds; without it, nothing. A loaded set must survive encoding unchanged.
#include "FuzzSupport.h"
#include "model/ParameterFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

ParameterValues expectedAfterLoad(const std::uint8_t* data, std::size_t size, const ParameterValues& before,
                                  bool& accepted) {
    ParameterValues expected = before;
    accepted = size >= 4 && std::memcmp(data, kParameterFileSignature.data(), 4) == 0;
    if (accepted)
        std::copy_n(data + 4, std::min<std::size_t>(size - 4, kParameterCount), expected.begin());
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = writeInputFile(data, size);

    ParameterValues values;
    for (std::size_t row = 0; row < values.size(); ++row)
        values[row] = static_cast<std::uint8_t>(row * 7 + size);
    bool accepted = false;
    const ParameterValues expected = expectedAfterLoad(data, size, values, accepted);

    const ParameterFileResult result = loadParameterFile(path, values);
    check(result.status == (accepted ? ParameterFileStatus::Ok : ParameterFileStatus::NotParameterFile));
    check(values == expected);
    check(result.rowsRead == (accepted ? std::min<std::size_t>(size - 4, kParameterCount) : 0));

    if (accepted) {
        const auto encoded = encodeParameterFile(values);
        ParameterValues decoded{};
        check(decodeParameterFile(encoded, decoded) == ParameterFileStatus::Ok && decoded == values);
    }
    return 0;
}

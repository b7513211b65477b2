// help.txt as any program may have written it: the decoded text is always well-formed UTF-8
// with '\n' line breaks only, and a file that is UTF-8 already keeps its characters.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "help/HelpText.h"

using namespace spriteloom;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The text with CR LF and CR turned into LF and one line break at the very end dropped.
std::string Lines(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    const std::string text = help::DecodeHelpText(bytes);
    FUZZ_CHECK(help::IsValidUtf8(Bytes(text)));
    FUZZ_CHECK(text.find('\r') == std::string::npos);
    if (help::IsValidUtf8(bytes)) {
        std::string original(reinterpret_cast<const char*>(data), size);
        if (original.starts_with("\xEF\xBB\xBF")) original.erase(0, 3);
        FUZZ_CHECK(text == Lines(original));
    }
    return 0;
}

#include "model/UserText.h"

namespace spriteloom::model {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string QuoteUserText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // A UTF-8 sequence is at most 4 bytes: moving a cut by 3 at most keeps it in bounds.
    std::size_t head = limit / 2;
    for (int i = 0; i < 3 && head > 0 && IsContinuationByte(text[head]); ++i) --head;
    std::size_t tail = text.size() - (limit - limit / 2);
    for (int i = 0; i < 3 && tail < text.size() && IsContinuationByte(text[tail]); ++i) ++tail;
    std::string quoted(text.substr(0, head));
    quoted += "[... " + std::to_string(tail - head) + " bytes cut ...]";
    quoted += text.substr(tail);
    return quoted;
}

}  // namespace spriteloom::model

#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/Prompter.h"

namespace spriteloom::testing {

// Records every call; questions are answered from a script (OK when the script is empty).
class FakePrompter : public Prompter {
public:
    struct Call {
        std::string kind;  // "message", "notice", "confirm" or "askToSave"
        std::string text;
        std::string caption;
        std::string detail;
        bool operator==(const Call&) const = default;
        // A failed expectation shows a call as kind("text", "caption", "detail"), each text
        // quoted, with its control bytes, quotes and backslashes escaped.
        friend void PrintTo(const Call& call, std::ostream* out) {
            *out << call.kind << '(' << Quoted(call.text) << ", " << Quoted(call.caption) << ", " << Quoted(call.detail)
                 << ')';
        }
        static std::string Quoted(const std::string& text) {
            std::string quoted = "\"";
            for (const char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                if (c == '"' || c == '\\') {
                    quoted += '\\';
                    quoted += c;
                } else if (c == '\n') {
                    quoted += "\\n";
                } else if (byte < 0x20 || byte == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                    quoted += escaped;
                } else {
                    quoted += c;
                }
            }
            return quoted + "\"";
        }
    };

    void message(const std::string& text, const std::string& caption, const std::string& detail = {}) override {
        Record({"message", text, caption, detail});
    }
    bool confirm(const std::string& text, const std::string& caption) override {
        Record({"confirm", text, caption, {}});
        if (answers.empty()) return true;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void progress(int percent) override { gauge.push_back(percent); }
    void notice(const std::string& text, const std::string& caption, const std::string& detail = {}) override {
        Record({"notice", text, caption, detail});
    }
    SaveAnswer askToSave(const std::string& text, const std::string& caption) override {
        Record({"askToSave", text, caption, {}});
        if (saveAnswers.empty()) return SaveAnswer::Cancel;
        SaveAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }

    std::vector<Call> calls;
    std::deque<bool> answers;  // the answers to the next questions, in order
    std::deque<SaveAnswer> saveAnswers;  // the answers to askToSave (Cancel when empty)
    std::vector<int> gauge;    // every progress value reported
    // Runs on each call once it is recorded, before it is answered: a test throws from here
    // what the user's side of a call may throw.
    std::function<void(const Call&)> onCall;

private:
    void Record(Call call) {
        calls.push_back(call);
        if (onCall) onCall(call);
    }
};

}  // namespace spriteloom::testing

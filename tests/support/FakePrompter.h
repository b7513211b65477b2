#pragma once

#include <deque>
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
    };

    void message(const std::string& text, const std::string& caption, const std::string& detail = {}) override {
        calls.push_back({"message", text, caption, detail});
    }
    bool confirm(const std::string& text, const std::string& caption) override {
        calls.push_back({"confirm", text, caption, {}});
        if (answers.empty()) return true;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void progress(int percent) override { gauge.push_back(percent); }
    void notice(const std::string& text, const std::string& caption, const std::string& detail = {}) override {
        calls.push_back({"notice", text, caption, detail});
    }
    SaveAnswer askToSave(const std::string& text, const std::string& caption) override {
        calls.push_back({"askToSave", text, caption, {}});
        if (saveAnswers.empty()) return SaveAnswer::Cancel;
        SaveAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }

    std::vector<Call> calls;
    std::deque<bool> answers;  // the answers to the next questions, in order
    std::deque<SaveAnswer> saveAnswers;  // the answers to askToSave (Cancel when empty)
    std::vector<int> gauge;    // every progress value reported
};

}  // namespace spriteloom::testing

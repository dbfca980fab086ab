/*
 * Turns script text into a list of timed steps. Load reads the whole file into a string and hands
 * it to Parse, which strips comments, splits each line into words and checks the arguments for the
 * action named. Steps gather in a local vector that replaces m_steps once the last line has
 * passed, so a failed parse leaves the earlier steps in place.
 */
#include "tools/devsim/ControlScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace devsim {

namespace {

// The number must fill the whole string and lie within low to high: "12x" fails because from_chars
// stops at the x. On failure *out keeps its old value.
bool ToInt(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t* out) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low ||
        v > high) {
        return false;
    }
    *out = v;
    return true;
}

}  // namespace

bool ControlScript::Parse(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::vector<ScriptStep> steps;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        const auto fail = [&](const std::string& why) {
            *error = "script line " + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptStep step;
        std::int64_t v = 0;
        std::int64_t v2 = 0;
        if (!ToInt(w[0], 0, 24LL * 3600 * 1000, &step.atMs)) {
            return fail("wants a time in ms first");
        }
        // A line with only a time gets an empty action and ends in the unknown action branch. For
        // "500 event 5 1" there are four words, so args is 2.
        const std::string action = w.size() > 1 ? w[1] : "";
        const std::size_t args = w.size() > 2 ? w.size() - 2 : 0;
        if (action == "event") {
            // The count is tested first, which keeps w[2] and w[3] from being read when the line
            // is too short.
            if (args != 2 || !ToInt(w[2], 1, 16, &v) || !ToInt(w[3], 0, 1, &v2)) {
                return fail("event wants a channel 1-16 and a state 0 or 1");
            }
            step.action = ScriptStep::Action::Event;
        } else if (action == "address") {
            if (args != 1 || w[2].size() > 255) {
                return fail("address wants one text of at most 255 bytes");
            }
            step.action = ScriptStep::Action::Address;
            step.text = w[2];
        } else if (action == "search-end" || action == "backup-end") {
            if (args != 1 || !ToInt(w[2], 0, 65535, &v)) {
                return fail(action + " wants an end code 0-65535");
            }
            step.action = action == "search-end" ? ScriptStep::Action::SearchEnd
                                                 : ScriptStep::Action::BackupEnd;
        } else if (action == "mute") {
            if (args != 1 || !ToInt(w[2], 0, 24LL * 3600 * 1000, &v)) {
                return fail("mute wants a span in ms (0: for good)");
            }
            step.action = ScriptStep::Action::Mute;
        } else if (action == "drop") {
            if (args != 0) {
                return fail("drop takes nothing more");
            }
            step.action = ScriptStep::Action::Drop;
        } else {
            return fail("unknown action '" + action + "'");
        }
        // Both stay 0 for actions without numbers. The largest value let through is 86400000,
        // which fits an int.
        step.a = static_cast<int>(v);
        step.b = static_cast<int>(v2);
        steps.push_back(step);
    }
    // A stable sort keeps steps with equal times in the order the script gives them.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& x, const ScriptStep& y) { return x.atMs < y.atMs; });
    m_steps = std::move(steps);
    return true;
}

bool ControlScript::Load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read script " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

}  // namespace devsim

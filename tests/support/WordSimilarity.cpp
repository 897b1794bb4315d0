#include "WordSimilarity.h"

#include <algorithm>

namespace {

// White space as a word processor's plain text holds it: ASCII's, and the
// no-break space (UTF-8 C2 A0).
size_t SpaceAt(const std::string& s, size_t i)
{
    const unsigned char c = (unsigned char)s[i];
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    if (c == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA0)
        return 2;
    return 0;
}

}  // namespace

std::vector<std::string> WordsOf(const std::string& s)
{
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < s.size();) {
        const size_t nSpace = SpaceAt(s, i);
        if (nSpace) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
            i += nSpace;
        } else {
            word += s[i++];
        }
    }
    if (!word.empty())
        words.push_back(word);
    // A byte order mark opens some texts; it is no part of a word.
    if (!words.empty() && words[0].compare(0, 3, "\xEF\xBB\xBF") == 0) {
        words[0].erase(0, 3);
        if (words[0].empty())
            words.erase(words.begin());
    }
    return words;
}

double WordSimilarity(const std::string& a, const std::string& b)
{
    const std::vector<std::string> x = WordsOf(a), y = WordsOf(b);
    if (x.empty() && y.empty())
        return 1.0;
    // The longest common sequence, a row at a time.
    std::vector<size_t> row(y.size() + 1, 0), next(y.size() + 1, 0);
    for (size_t i = 0; i < x.size(); i++) {
        for (size_t j = 0; j < y.size(); j++)
            next[j + 1] = x[i] == y[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
        std::swap(row, next);
    }
    return 2.0 * row[y.size()] / (x.size() + y.size());
}

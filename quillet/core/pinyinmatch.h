#pragma once

#include <QString>

#include <string>
#include <vector>

// Matching a typed text against items such as summaries and counterparties: a substring of the
// item, or its pinyin as initials (gz), in full (gongzi) or mixed (gzi, gongz). Each Han character
// is read through ICU's Han-to-Latin transliteration once and remembered, so the keys of an item
// cost a few look-ups; the keys of an item are made once and kept by their owner.
namespace pinyin {

struct Keys {
    QString folded;              // the text, lower case, full-width forms as ASCII
    std::string full;            // syllables in a row, ASCII letters and digits ("gongzi")
    std::string initials;        // first letter of each syllable ("gz")
    std::vector<quint16> starts; // where each syllable begins in full
    quint32 letters = 0;         // a bit for each letter a-z in full
};

Keys keysOf(const QString& text);

// The pinyin of one Han character without tones, ü as v ("lv"); empty for any other character.
std::string syllableOf(char32_t c);

// A typed text, prepared once for matching many items.
class Query {
public:
    explicit Query(const QString& typed);
    bool isEmpty() const { return folded_.isEmpty(); }
    bool matches(const Keys& keys) const;

    // How well an item matches, for ordering what is offered: the whole text, its initials or its
    // whole pinyin equal to what was typed; the item starts with it (text, initials, or syllables
    // from the first); it matches inside; it does not match.
    enum Rank { Whole, Prefix, Inside, NoMatch };
    Rank rank(const Keys& keys) const;
    // Only an item whose text begins with this character, or whose initials begin with this
    // letter (0: none), can rank Whole or Prefix.
    char16_t firstCharacter() const { return folded_.isEmpty() ? 0 : folded_.front().unicode(); }
    char firstLetter() const { return ascii_.empty() ? 0 : ascii_.front(); }

private:
    bool bySyllables(const Keys& keys, bool fromFirst = false) const;

    QString folded_;
    std::string ascii_; // the letters and digits typed, when pinyin can match at all
    quint32 letters_ = 0;
};

} // namespace pinyin

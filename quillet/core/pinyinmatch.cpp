/*
 * Builds pinyin keys for item texts and matches typed text against them. keysOf folds the text and
 * splits it into syllables. Each run of ASCII letters and digits is one syllable, and each Han
 * character is one syllable from ICU's Han-Latin transliteration through syllableOf, which caches
 * every character. Other characters are skipped. A Query folds the typed text once and keeps its
 * ASCII form only when the text holds letters, digits, spaces and apostrophes and nothing else.
 * matches and rank then try the substring, then the initials, then a split of the typed letters
 * across syllables. The letter masks reject most items before any search.
 */
#include "quillet/core/pinyinmatch.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <memory>

namespace pinyin {

namespace {

// Items and typed text both pass through here, so case and full-width forms never decide a match.
QString fold(const QString& text)
{
    // NFKC turns what an input method sends in full-width mode (ｇｚ, １２) into ASCII.
    return text.normalized(QString::NormalizationForm_KC).toLower();
}

bool isHan(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    // A failed script lookup counts as not Han, so the character gets no syllable.
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

bool isAsciiWordChar(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

quint32 letterMask(const std::string& s)
{
    // One bit per letter a to z, digits ignored: "gz" sets bits 6 and 25.
    quint32 mask = 0;
    for (char ch : s) {
        if (ch >= 'a' && ch <= 'z')
            mask |= 1u << (ch - 'a');
    }
    return mask;
}

icu::Transliterator* hanLatin()
{
    // Created once on first use. If ICU cannot create it, the pointer stays null and every Han
    // character gets an empty syllable.
    static const std::unique_ptr<icu::Transliterator> t = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> created(
            icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            created.reset();
        return created;
    }();
    return t.get();
}

// "lǜ" -> "lv", "gōng" -> "gong": tone marks dropped, u with diaeresis typed as v.
std::string plainSyllable(const QString& latin)
{
    const QString decomposed = latin.normalized(QString::NormalizationForm_D).toLower();
    std::string out;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const char16_t c = decomposed.at(i).unicode();
        if (c == u'u') {
            bool diaeresis = false;
            // Decomposition turns ü into u followed by U+0308, so the marks after a u are scanned
            // for it. All marks, tones included, are then dropped because only a to z are kept.
            for (qsizetype j = i + 1; j < decomposed.size() && decomposed.at(j).category() == QChar::Mark_NonSpacing;
                 ++j)
                diaeresis = diaeresis || decomposed.at(j).unicode() == 0x0308;
            out += diaeresis ? 'v' : 'u';
        } else if (c >= u'a' && c <= u'z') {
            out += char(c);
        }
    }
    return out;
}

} // namespace

std::string syllableOf(char32_t c)
{
    // Empty results are cached too, so each character goes through the script check and the
    // transliteration at most once.
    static QHash<char32_t, std::string> cache;
    if (const auto it = cache.constFind(c); it != cache.cend())
        return *it;
    std::string syllable;
    if (isHan(c)) {
        if (icu::Transliterator* t = hanLatin()) {
            icu::UnicodeString u{UChar32(c)};
            t->transliterate(u);
            syllable = plainSyllable(QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length()));
        }
    }
    cache.insert(c, syllable);
    return syllable;
}

Keys keysOf(const QString& text)
{
    Keys k;
    k.folded = fold(text);
    bool inWord = false; // inside a run of Latin letters or digits, which counts as one syllable
    for (const char32_t c : k.folded.toUcs4()) {
        if (isAsciiWordChar(c)) {
            if (!inWord) {
                // A run of ASCII letters and digits opens one syllable at its first character. For
                // "ab 12" this gives starts 0 and 2, initials "a1" and full "ab12": the space
                // yields no syllable but ends the run.
                k.starts.push_back(quint16(k.full.size()));
                k.initials += char(c);
            }
            k.full += char(c);
            inWord = true;
            continue;
        }
        inWord = false;
        const std::string syllable = syllableOf(c);
        if (syllable.empty())
            continue;
        // Each Han character is a syllable of its own, even beside another, and its first letter
        // joins the initials.
        k.starts.push_back(quint16(k.full.size()));
        k.initials += syllable.front();
        k.full += syllable;
    }
    k.letters = letterMask(k.full);
    return k;
}

Query::Query(const QString& typed) : folded_(fold(typed))
{
    std::string ascii;
    for (const QChar ch : folded_) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\'')
            continue; // "gong zi", "xi'an"
        if (!isAsciiWordChar(c))
            return; // a Chinese character or a sign: only the substring can match
        ascii += char(c);
    }
    // Typed text made only of digits has no letters, so ascii_ stays empty and only the substring
    // can match.
    letters_ = letterMask(ascii);
    if (letters_ != 0)
        ascii_ = std::move(ascii);
}

bool Query::matches(const Keys& keys) const
{
    if (folded_.isEmpty() || keys.folded.contains(folded_))
        return true;
    // Every typed letter must occur somewhere in the item's pinyin, and this mask test rejects
    // most items before any string search.
    if (ascii_.empty() || (letters_ & ~keys.letters) != 0)
        return false;
    // Initials matched inside the item count: "gz" finds an item whose initials are "xgz".
    if (keys.initials.find(ascii_) != std::string::npos)
        return true;
    return bySyllables(keys);
}

Query::Rank Query::rank(const Keys& keys) const
{
    if (folded_.isEmpty())
        return Inside;
    const bool pinyin = !ascii_.empty() && (letters_ & ~keys.letters) == 0;
    // Whole also covers pinyin: "gz" against initials "gz", or "gongzi" against full "gongzi".
    if (keys.folded == folded_ || (pinyin && (keys.initials == ascii_ || keys.full == ascii_)))
        return Whole;
    if (keys.folded.startsWith(folded_) ||
        (pinyin && (keys.initials.compare(0, ascii_.size(), ascii_) == 0 || bySyllables(keys, true))))
        return Prefix;
    return matches(keys) ? Inside : NoMatch;
}

// The typed letters split into pieces, each the beginning of one syllable, over consecutive
// syllables: gz, gzi, gongz and gongzi all reach 工资. fromFirst: only from the item's first syllable.
bool Query::bySyllables(const Keys& keys, bool fromFirst) const
{
    const int n = int(keys.starts.size());
    const int m = int(ascii_.size());
    // The failed sets are 64-bit masks indexed by query position, so a longer typed text is not
    // tried by syllables.
    if (n == 0 || m > 64)
        return false;
    // failed[j] holds the query positions from which syllable j onwards cannot finish the match.
    std::vector<quint64> failed(size_t(n), 0);
    auto end = [&](int j) { return j + 1 < n ? int(keys.starts[size_t(j + 1)]) : int(keys.full.size()); };
    // Tries each length of typed text at p that equals the start of syllable j, then continues at
    // the next syllable. For "gzi" against "gongzi" (starts 0 and 4), "g" takes syllable 0. "z"
    // alone would leave "i" with no syllable, so "zi" takes syllable 1.
    auto reach = [&](auto&& self, int j, int p) -> bool {
        if (p == m)
            return true;
        if (j == n || (failed[size_t(j)] >> p) & 1u)
            return false;
        const int from = keys.starts[size_t(j)];
        for (int l = 1; from + l <= end(j) && p + l <= m; ++l) {
            if (keys.full[size_t(from + l - 1)] != ascii_[size_t(p + l - 1)])
                break;
            if (self(self, j + 1, p + l))
                return true;
        }
        // Remembers that position p cannot finish from syllable j, so no later branch repeats that
        // search.
        failed[size_t(j)] |= quint64(1) << p;
        return false;
    };
    for (int j = 0; j < (fromFirst ? 1 : n); ++j) {
        // Only syllables that begin with the first typed letter are tried; with fromFirst, only
        // syllable 0.
        if (keys.full[keys.starts[size_t(j)]] == ascii_.front() && reach(reach, j, 0))
            return true;
    }
    return false;
}

} // namespace pinyin
